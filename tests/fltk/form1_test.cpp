// The main window driven through its real widgets: layout, the states of an
// install (Ready, Running, Failed, Done), messages and errors.
#include "shell/fltk/form1.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Progress.H>
#include <gtest/gtest.h>

#include "files/files.h"
#include "install_fixture.h"
#include "shell/find_game.h"
#include "shell/fltk/auto_label.h"
#include "shell/form_geometry.h"
#include "shell/texts.h"
#include "support/test_util.h"
#include "window_test_util.h"

namespace starcz::test {
namespace {

using fltk::BoxKind;
using fltk::TForm1;

// A box's first line: the error's own text.
std::string first_line_of(const std::string& text) {
  // Without a newline find() returns npos and substr(0, npos) gives the whole text, so a one-line
  // message comes back unchanged; "File not found.\nmore" gives "File not found.".
  return text.substr(0, text.find('\n'));
}

// Form1 that also remembers every status text as it is set.
class RecordingForm1 : public TForm1 {
 public:
  using TForm1::TForm1;
  // The text is noted before TForm1 shows it. A call made inside TForm1's constructor does not
  // reach this override, since the derived part does not exist yet, so the list starts with texts
  // set after construction.
  void set_status(const std::string& text) override {
    statuses.push_back(text);
    TForm1::set_status(text);
  }
  // press_start() empties this list, so after it the list holds the stages of that one run, in
  // order.
  std::vector<std::string> statuses;
};

// Gives a test a package folder, a path for the game and a window already shown. No game is made
// here: a test that needs one calls make_game(game) first.
class Form1Test : public ::testing::Test {
 protected:
  // The comma expression makes init_once() run before the constructor of form, the first widget
  // code in the fixture; its value is dropped and recorder.fn() is what the form receives.
  Form1Test()
      : package(tmp.path() / "package"),
        game(tmp.path() / "game"),
        form((init_once(), recorder.fn()),
             InstallerFolders{package.string() + "/", package.string() + "/data/"}) {
    make_package(package);
    form.show();
  }
  // Both records are emptied first, so what a test then compares comes from this press alone.
  // do_callback() calls the handler directly and does so even for an inactive button, which is why
  // the tests check active() separately.
  void press_start() {
    form.statuses.clear();
    recorder.boxes.clear();
    form.Button1->do_callback();
  }
  // Takes the place of the folder dialog. GameDir ends in a separator, so "/tmp/t/game" is stored
  // as "/tmp/t/game/", and Label2 must be set with it because the two are separate values.
  void choose_game(const fs::path& folder) {
    form.GameDir = folder.string() + "/";
    form.Label2->text(form.GameDir);
  }
  // One of the two files is enough for true, so expecting false demands that both are absent.
  bool extra_files_copied() const {
    return fs::exists(game / "sound.bat") || fs::exists(game / "svitek.txt");
  }

  // The order of these members matters: package and game are built from tmp, and form takes its
  // callback from recorder. Destruction runs backwards, so the window goes before the recorder and
  // the folders.
  TempDir tmp;
  fs::path package, game;
  BoxRecorder recorder;
  RecordingForm1 form;
};

// The tests compare the whole vector, so a stage that is missing, repeated or out of order fails
// them.
const std::vector<std::string> kAllStages = {texts::kUnpacking, texts::kRebuilding, texts::kCleaning,
                                             texts::kPatching,  texts::kCopying,    texts::kDone};

TEST_F(Form1Test, OpensReadyWithTheLayoutOfTheWindow) {
  EXPECT_STREQ(form.window.label(), texts::kMainCaption);
  EXPECT_EQ(form.window.w(), 374);
  EXPECT_EQ(form.window.h(), 113);
  // FLTK keeps a window without a resizable() widget at a fixed size unless size_range() says
  // otherwise.
  EXPECT_EQ(form.window.resizable(), nullptr);
  EXPECT_EQ(form.GameDir, TForm1::default_game_dir(files::native()));
  EXPECT_EQ(form.Label1->text(), texts::kReady);
  EXPECT_EQ(form.Label2->text(), form.GameDir);
  EXPECT_EQ(form.Label1->x(), 24);
  EXPECT_EQ(form.Label2->x(), 192);
  // With the left edges at 24 and 192, the status text may be at most 167 pixels wide.
  EXPECT_LT(form.Label1->x() + form.Label1->w(), form.Label2->x()) << "the status text runs into Label2";
  EXPECT_EQ(form.ProgressBar1->maximum(), 100);
  EXPECT_EQ(form.ProgressBar1->value(), 0);
  EXPECT_TRUE(form.ProgressBar1->visible());
  EXPECT_FALSE(form.ProgressBar1->visible_focus());

  struct Expected {
    Fl_Button* button;
    const char* text;
    int x, y, w, h;
  };
  // Start is first in child order though not leftmost: Button3 covers 64 to 155, Button1 168 to
  // 243 and Button2 264 to 339, all inside the width of 374.
  for (const Expected& e : {Expected{form.Button1, texts::kStart, 168, 80, 75, 25},
                            Expected{form.Button2, texts::kClose, 264, 80, 75, 25},
                            Expected{form.Button3, texts::kChangeFolder, 64, 80, 91, 25}}) {
    EXPECT_STREQ(e.button->label(), e.text);
    EXPECT_EQ(e.button->x(), e.x);
    EXPECT_EQ(e.button->y(), e.y);
    EXPECT_EQ(e.button->w(), e.w);
    EXPECT_EQ(e.button->h(), e.h);
    EXPECT_TRUE(e.button->active());
  }
  // Tab moves in child order: Start, Zavřít, Změna adresáře.
  EXPECT_LT(form.window.find(form.Button1), form.window.find(form.Button2));
  EXPECT_LT(form.window.find(form.Button2), form.window.find(form.Button3));
  // Start has the focus as the window opens, so Enter presses it without a Tab.
  EXPECT_EQ(Fl::focus(), form.Button1);
}

// The test above holds the window to literal numbers, this one to the shared table. A wrong number
// in the table fails there, a control that departs from the table fails here.
TEST_F(Form1Test, EveryControlLiesWhereTheFormsTableSays) {
  using geometry::kForm1;
  EXPECT_EQ(form.window.w(), kForm1.client.width);
  EXPECT_EQ(form.window.h(), kForm1.client.height);
  const struct {
    Fl_Widget* control;
    geometry::Box box;
    // Such a label takes its size from its text, so just its top left corner can be compared with
    // the table.
    bool sizes_to_text;
  } controls[] = {
      {form.Label1, kForm1.Label1, true},
      {form.Label2, kForm1.Label2, true},
      {form.ProgressBar1, kForm1.ProgressBar1, false},
      {form.Button1, kForm1.Button1, false},
      {form.Button2, kForm1.Button2, false},
      {form.Button3, kForm1.Button3, false},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.box.left);
    EXPECT_EQ(c.control->x(), c.box.left);
    EXPECT_EQ(c.control->y(), c.box.top);
    if (c.sizes_to_text) continue;
    EXPECT_EQ(c.control->w(), c.box.width);
    EXPECT_EQ(c.control->h(), c.box.height);
  }
}

TEST_F(Form1Test, AWrongGameFolderOnlyShowsTheMessage) {
  struct Case {
    const char* what;
    // Lambdas without captures convert to a plain function pointer; that is why the folder comes
    // in as an argument.
    void (*prepare)(const fs::path& game);
  };
  // The second case has something named star.dat in the right place, so a check for mere existence
  // would let it through.
  const Case cases[] = {
      {"no data/star.dat", [](const fs::path& g) { fs::create_directories(g / "data"); }},
      {"star.dat is a folder", [](const fs::path& g) { fs::create_directories(g / "data" / "star.dat"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both cases use the same path, and the first leaves a data folder behind. remove_all()
    // accepts a path that does not exist, as in the first round.
    fs::remove_all(game);
    c.prepare(game);
    choose_game(game);
    press_start();
    EXPECT_EQ(recorder.boxes, (std::vector<ShownBox>{{BoxKind::Message, wrong_folder_text({})}}));
    // The list was emptied by press_start(), so an empty list now means that no stage began.
    EXPECT_TRUE(form.statuses.empty());
    EXPECT_EQ(form.Label1->text(), texts::kReady);
    EXPECT_TRUE(form.Button1->active());
    EXPECT_TRUE(form.Button3->active());
    // The check comes before any work on the package: no AA.tmp has appeared and A.DAT still has
    // the bytes it was made with.
    EXPECT_FALSE(fs::exists(package / "data" / "AA.tmp"));
    EXPECT_EQ(read_bytes(package / "data" / "A.DAT"), InstallFixture::kTranslatedA);
  }
}

TEST_F(Form1Test, TheDefaultFolderIsUsedBeforeAnyIsChosen) {
  press_start();  // "c:\star\" is no folder here
  EXPECT_EQ(recorder.boxes, (std::vector<ShownBox>{{BoxKind::Message, wrong_folder_text({})}}));
}

TEST_F(Form1Test, ACompleteInstallEndsDone) {
  make_game(game);
  // Listed before Start, so that the last check can tell whether the run added or removed a file.
  const std::vector<std::string> shipped = files::native().list_plain_files((package / "data").string());
  choose_game(game);
  press_start();
  EXPECT_EQ(form.statuses, kAllStages);
  EXPECT_EQ(recorder.boxes, (std::vector<ShownBox>{{BoxKind::Message, texts::kCompletion}}));
  // Done.
  EXPECT_EQ(form.Label1->text(), texts::kDone);
  EXPECT_FALSE(form.Button1->active());
  EXPECT_FALSE(form.Button3->active());
  EXPECT_TRUE(form.Button2->active());
  EXPECT_FALSE(form.ProgressBar1->visible());
  // The bar opened with a maximum of 100. The run gives it a new range, and a position equal to
  // the maximum means a full bar.
  EXPECT_EQ(form.progress_max(), 24842);
  EXPECT_EQ(form.progress_position(), 24842);
  EXPECT_EQ(form.ProgressBar1->value(), 24842);
  // The game folder.
  const std::string archive = read_bytes(game / "data" / "star.dat");
  // An assertion that stops the test, because substr(24842) throws on a shorter string. An archive
  // of just that length gives an empty string and fails the next check instead.
  ASSERT_GE(archive.size(), 24842u);
  EXPECT_EQ(archive.substr(24842), installed_archive_data());
  EXPECT_EQ(read_bytes(game / "star.exe"), installed_exe());
  EXPECT_EQ(read_bytes(game / "svitek.txt"), "extra svitek.txt");
  // The package keeps what it was shipped with.
  EXPECT_EQ(files::native().list_plain_files((package / "data").string()), shipped);
}

// In every case the folder check passes and the error comes from a stage, so the status text stays
// at the stage that failed.
TEST_F(Form1Test, AFailingStageLeavesTheWindowFailed) {
  struct Case {
    const char* what;
    void (*prepare)(const fs::path& game, const fs::path& package);
    const char* error;
    const char* status;
    const char* explained;  // in the Czech lines below the error's text
  };
  // A missing star.exe is noticed only at patching, the fourth stage, after the archive has been
  // dealt with. The other two cases stop at unpacking, the first stage.
  const Case cases[] = {
      {"no star.exe", [](const fs::path& g, const fs::path&) { make_game(g, false, false); },
       "File not found.", texts::kPatching, "star.exe"},
      {"read-only archive",
       [](const fs::path& g, const fs::path&) {
         make_game(g);
         set_read_only(g / "data" / "star.dat", true);
       },
       "File access denied.", texts::kUnpacking, "Soubor data/star.dat je jen pro čtení."},
      {"no data folder in the package",
       [](const fs::path& g, const fs::path& p) {
         make_game(g);
         fs::remove_all(p / "data");
       },
       "Invalid filename.", texts::kUnpacking, "V balíčku chybí složka data."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // New folders for each case, because a failed run can leave both the package and the game
    // changed.
    TempDir other;
    const fs::path g = other.path() / "game", p = other.path() / "package";
    make_package(p);
    c.prepare(g, p);
    // A second form beside the fixture's, never shown, since do_callback() needs no visible
    // window. It is declared after other, so it is destroyed before its folders are.
    RecordingForm1 failing(recorder.fn(), InstallerFolders{p.string() + "/", p.string() + "/data/"});
    failing.GameDir = g.string() + "/";
    recorder.boxes.clear();
    failing.Button1->do_callback();
    // The error's own text first, the Czech lines below it in the same box.
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].kind, BoxKind::Error);
    EXPECT_EQ(first_line_of(recorder.boxes[0].text), c.error);
    const std::string& text = recorder.boxes[0].text;
    // The search starts at the first newline, so a match in the error's own line does not count.
    // In a text of one line the start is npos, nothing is found and the check fails.
    EXPECT_NE(text.find(c.explained, text.find('\n')), std::string::npos) << text;
    EXPECT_EQ(failing.Label1->text(), c.status);
    EXPECT_TRUE(failing.Button1->active());
    // After a failure Start may be pressed again, but the folder can no longer be changed.
    EXPECT_FALSE(failing.Button3->active());
    EXPECT_TRUE(failing.ProgressBar1->visible());
    EXPECT_FALSE(fs::exists(g / "sound.bat"));
  }
}

TEST_F(Form1Test, StartAfterAFailureRunsTheWholeSequenceAgain) {
  make_game(game, false, false);
  choose_game(game);
  press_start();
  ASSERT_EQ(recorder.boxes.size(), 1u);
  ASSERT_EQ(recorder.boxes[0].kind, BoxKind::Error);
  ASSERT_EQ(first_line_of(recorder.boxes[0].text), "File not found.");
  // The run ended at the fourth of the six stages, so the files that the fifth one copies cannot
  // be there yet.
  EXPECT_EQ(form.statuses.back(), texts::kPatching);
  EXPECT_FALSE(extra_files_copied());

  // Nothing but the missing file is supplied; GameDir and the half-finished archive stay as the
  // first run left them.
  write_bytes(game / "star.exe", InstallFixture::kExe);
  press_start();
  EXPECT_EQ(form.statuses, kAllStages);
  EXPECT_EQ(recorder.boxes, (std::vector<ShownBox>{{BoxKind::Message, texts::kCompletion}}));
  EXPECT_EQ(read_bytes(game / "star.exe"), installed_exe());
  // The first run emptied the package's data folder; the rebuilt archive already
  // held the translation, and the second run keeps it.
  EXPECT_EQ(read_bytes(game / "data" / "star.dat").substr(24842), installed_archive_data());
  EXPECT_FALSE(form.Button1->active());
}

// FLTK runs the same window callback for Esc and for the close box, so the callback has to look at
// the current event. The test sets the fields that Fl::event() and Fl::event_key() return.
TEST_F(Form1Test, ZavritAndTheCloseBoxCloseTheWindowButEscDoesNot) {
  Fl::e_number = FL_SHORTCUT;
  Fl::e_keysym = FL_Escape;
  form.window.do_callback();
  EXPECT_TRUE(form.window.shown());

  Fl::e_number = FL_CLOSE;
  // Without this the Escape from the first part would still be the current key.
  Fl::e_keysym = 0;
  form.window.do_callback();
  EXPECT_FALSE(form.window.shown());

  // The window is closed by now; it must be shown again for the next check to prove anything about
  // Button2.
  form.show();
  form.Button2->do_callback();
  EXPECT_FALSE(form.window.shown());
}

TEST_F(Form1Test, EnterAndSpacePressTheFocusedButton) {
  // The casts give both elements one type, which the braced list needs: ' ' alone is a char.
  for (int key : {static_cast<int>(FL_Enter), static_cast<int>(' ')}) {
    SCOPED_TRACE(key);
    recorder.boxes.clear();
    form.Button1->take_focus();
    Fl::e_number = FL_KEYBOARD;
    Fl::e_keysym = key;
    Fl::e_state = 0;
    Fl::e_text = const_cast<char*>(key == ' ' ? " " : "\r");
    Fl::e_length = 1;
    Fl::handle(FL_KEYBOARD, &form.window);
    // GameDir is still the default, so the wrong folder message is the sign that the key pressed
    // Start.
    EXPECT_EQ(recorder.boxes, (std::vector<ShownBox>{{BoxKind::Message, wrong_folder_text({})}}));
  }
}

TEST_F(Form1Test, StatusTextsResizeTheStatusLine) {
  form.set_status("x");
  const int narrow = form.Label1->w();
  form.set_status(texts::kUnpacking);
  EXPECT_GT(form.Label1->w(), narrow);
  // A long game folder shows its end within the window, which keeps its size.
  choose_game("/a/very/long/path/that/goes/on/and/on/beyond/the/edge/of/the/window/folder");
  // Label2 starts at 192 in a window 374 wide, which leaves it 182 pixels.
  EXPECT_LE(form.Label2->x() + form.Label2->w(), form.window.w());
  // The three bytes are one character in UTF-8, the ellipsis that stands for the cut beginning.
  EXPECT_EQ(form.Label2->shown().substr(0, 3), "\xE2\x80\xA6");
  EXPECT_EQ(form.window.w(), 374);
}

}  // namespace
}  // namespace starcz::test
