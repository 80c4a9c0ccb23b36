// The main window on a package that lists the game version it fits
// (alone/versions.txt), on disk: the question for a game translated
// already, answered both ways, and the refusal of a game it does not know.
#include <FL/Fl_Button.H>
#include <FL/Fl_Progress.H>
#include <gtest/gtest.h>

#include <map>

#include "files/files.h"
#include "game/fingerprint.h"
#include "install_fixture.h"
#include "shell/fltk/auto_label.h"
#include "shell/fltk/form1.h"
#include "shell/start.h"
#include "shell/texts.h"
#include "support/silent_window.h"
#include "support/test_util.h"
#include "window_test_util.h"

namespace starcz::test {
namespace {

using fltk::BoxKind;
using Snapshot = std::map<std::string, std::string>;

// The version name in it comes from the first line of the versions.txt that SetUp writes; the two
// have to change together.
constexpr const char* kQuestion =
    "Překlad je v této hře už nainstalován (verze „Test 1.0“).\nChcete vrátit původní hru, bez překladu?";

// Every file below the folder, hidden ones too, by path relative to it.
Snapshot snapshot(const fs::path& folder) {
  // Keyed by path, so comparing two snapshots finds files added, removed or renamed as well as
  // changed bytes.
  Snapshot files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Folders themselves are not recorded: one left behind empty does not show in a comparison.
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).string()] = read_bytes(entry.path());
  }
  return files;
}

// One line of versions.txt: kind, name, size in bytes and SHA-256, parted by single spaces. The
// untouched star.exe gives "original star.exe 10 " and then its hash.
std::string version_line(const char* kind, const char* name, const fs::path& file) {
  const Fingerprint f = fingerprint_of_bytes(read_bytes(file));
  return std::string(kind) + " " + name + " " + std::to_string(f.size) + " " + f.sha256 + "\r\n";
}

// Keeps the status texts in the order the form sets them, since the label alone would show just
// the last one. The text still goes on to TForm1, so the window behaves as usual.
class RecordingForm1 : public fltk::TForm1 {
 public:
  using TForm1::TForm1;
  void set_status(const std::string& text) override {
    statuses.push_back(text);
    TForm1::set_status(text);
  }
  std::vector<std::string> statuses;
};

// SetUp makes a package that knows one game version, in both its original and its translated
// state, and shows the form. A test then prepares its own game folder, sets recorder.answer, calls
// press_start_on and compares the boxes, the statuses and the files on disk with what it expects.
class KnownGameWindowTest : public ::testing::Test {
 protected:
  // The comma expression sets the application up before the form is constructed. The folder
  // strings end in a slash because names are appended to them directly.
  KnownGameWindowTest()
      : package(tmp.path() / "package"),
        folders{package.string() + "/", package.string() + "/data/"},
        form((init_once(), recorder.fn()), folders) {}

  void SetUp() override {
    make_package(package);
    // The installed game's fingerprints from an install before the list is there.
    const fs::path scratch = tmp.path() / "scratch";
    make_original(scratch);
    SilentWindow silent;
    // The translated fingerprints are taken from a real install, so they fit whatever the
    // installer writes, the rebuilt star.dat included.
    const StartOutcome installed =
        starcz::press_start(files::native(), scratch.string() + "/", silent, folders);
    ASSERT_FALSE(installed.error) << *installed.error;
    ASSERT_EQ(read_bytes(scratch / "star.exe"), installed_exe());
    const fs::path original = tmp.path() / "original";
    // The install has changed the scratch folder by now, so the original state is made afresh in a
    // folder of its own.
    make_original(original);
    original_game = snapshot(original);
    write_bytes(package / "alone" / "versions.txt",
                "version Test 1.0\r\n" + version_line("original", "star.exe", original / "star.exe") +
                    version_line("original", "data/star.dat", original / "data" / "star.dat") +
                    version_line("translated", "star.exe", scratch / "star.exe") +
                    version_line("translated", "data/star.dat", scratch / "data" / "star.dat"));
    // Taken after versions.txt is written, so the list counts as part of the package that must
    // stay unchanged.
    shipped = snapshot(package);
    form.show();
  }

  // The fixture's game with a sound.bat of its own, which the install replaces.
  static void make_original(const fs::path& game) {
    make_game(game);
    // The package has a file of this name with the text "extra sound.bat", so a restore must bring
    // back this text and not just star.exe and star.dat.
    write_bytes(game / "sound.bat", "the game's own sound.bat");
  }

  // Clears what an earlier press recorded, so that the checks see this press alone. The callback
  // runs directly, without a mouse event, and has returned before the checks begin.
  void press_start_on(const fs::path& game) {
    form.GameDir = game.string() + "/";
    form.statuses.clear();
    recorder.boxes.clear();
    form.Button1->do_callback();
  }

  // The order of these members matters: package needs tmp, folders needs package, and the form
  // takes a function that points into recorder. Destruction runs the other way, so the form is
  // gone before recorder and the temporary folder is last.
  TempDir tmp;
  fs::path package;
  InstallerFolders folders;
  BoxRecorder recorder;
  RecordingForm1 form;
  Snapshot original_game, shipped;
};

TEST_F(KnownGameWindowTest, AnInstalledGameIsOfferedBackAndAnoRestoresIt) {
  const struct Case {
    const char* what;
    bool answer;
    std::vector<ShownBox> boxes;
    std::vector<std::string> statuses;
    bool restored;  // else the game as the install left it
  } cases[] = {
      {"Ne", false, {{BoxKind::Question, kQuestion}}, {}, false},
      {"Ano",
       true,
       {{BoxKind::Question, kQuestion}, {BoxKind::Message, texts::restored('/')}},
       {texts::kRestoring, texts::kDone},
       true},
  };
  // Ne has to come first: both cases share one form, and Ne expects it still Ready with its
  // buttons active, which the restore in the Ano case ends.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path game = tmp.path() / c.what;
    make_original(game);
    SilentWindow silent;
    // This install uses the silent window, so neither the recorder nor the form sees it; the press
    // below is the form's first contact with this game.
    const StartOutcome installed = starcz::press_start(files::native(), game.string() + "/", silent, folders);
    ASSERT_FALSE(installed.error) << *installed.error;
    ASSERT_EQ(read_bytes(game / "star.exe"), installed_exe());
    const Snapshot installed_game = snapshot(game);

    recorder.answer = c.answer;
    press_start_on(game);
    EXPECT_EQ(recorder.boxes, c.boxes);
    EXPECT_EQ(form.statuses, c.statuses);
    // Hidden files count too, so a restored game may hold nothing that the original did not have.
    EXPECT_EQ(snapshot(game), c.restored ? original_game : installed_game);
    EXPECT_EQ(snapshot(package), shipped);
    // Ne leaves the window Ready; the restore ends Done.
    EXPECT_EQ(form.Label1->text(), c.restored ? texts::kDone : texts::kReady);
    EXPECT_EQ(form.Button1->active() != 0, !c.restored);
    EXPECT_EQ(form.Button3->active() != 0, !c.restored);
    EXPECT_EQ(form.ProgressBar1->visible() != 0, !c.restored);
    EXPECT_TRUE(form.Button2->active());
  }
}

TEST_F(KnownGameWindowTest, AnUnknownStarExeIsRefusedAndNothingChanges) {
  const fs::path game = tmp.path() / "game";
  make_original(game);
  // 16 zero bytes before the ten of kExe give the 26 bytes that the refusal names. The size and
  // the hash both differ from the listed ones, while star.dat stays the original.
  const std::string exe = std::string(16, '\0') + InstallFixture::kExe;
  write_bytes(game / "star.exe", exe);
  // Taken after star.exe is replaced, so the unknown file itself has to survive unchanged.
  const Snapshot before = snapshot(game);

  recorder.answer = true;  // a question would be answered Ano
  press_start_on(game);
  const std::string refusal =
      "Tuto verzi hry překlad nezná, a proto v ní nic nezměnil.\nstar.exe: 26 bajtů, SHA-256 " +
      short_id(fingerprint_of_bytes(exe)) + "\nPřeklad je pro verze: „Test 1.0“.";
  // Comparing the whole list also proves that no question came before the refusal.
  EXPECT_EQ(recorder.boxes, (std::vector<ShownBox>{{BoxKind::Error, refusal}}));
  EXPECT_TRUE(form.statuses.empty());
  EXPECT_EQ(snapshot(game), before);
  EXPECT_EQ(snapshot(package), shipped);
  EXPECT_EQ(form.Label1->text(), texts::kReady);
  EXPECT_TRUE(form.Button1->active());
  EXPECT_TRUE(form.Button3->active());
}

}  // namespace
}  // namespace starcz::test
