// The offer to start again with administrator rights, decided through the
// seam: the game folder on disk, refusals injected, the token and the
// relaunch faked; and the hand-over's quoting read back as Windows reads it.
#ifdef _WIN32
#include <gtest/gtest.h>
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <optional>
#include <string>
#include <vector>

#include "files/files.h"
#include "shell/win32/elevation.h"
#include "support/test_util.h"
#include "test_layers/fault.h"

namespace starcz::win32 {
namespace {

using test::fs::path;

// Checks when before_start offers a restart with administrator rights, and that its probe leaves
// the game folder as it was. FakeElevation stands for the system: its constructor fixes the token,
// the user's answer and the result of the relaunch, and it records what it was asked. The folder
// is a real one in a TempDir, while FaultyFileSystem over the native files refuses one numbered
// operation of the probe. The last test goes round the fake and has Windows itself read a quoted
// folder back.
class FakeElevation final : public ElevationSystem {
 public:
  FakeElevation(bool elevated, bool answer, bool relaunches)
      : elevated_(elevated), answer_(answer), relaunches_(relaunches) {}
  bool is_elevated() override { return elevated_; }
  bool ask(const std::string& question) override {
    questions.push_back(question);
    return answer_;
  }
  bool relaunch_elevated(const std::string& GameDir) override {
    relaunched = GameDir;
    return relaunches_;
  }

  std::vector<std::string> questions;
  // Empty until relaunch_elevated is called, so a relaunch that was tried and failed can be told
  // from one never tried.
  std::optional<std::string> relaunched;

 private:
  bool elevated_, answer_, relaunches_;
};

// The order of a directory_iterator is unspecified, so a comparison with a list is firm only for a
// folder with at most one entry, as in these tests.
std::vector<std::string> listing(const path& folder) {
  std::vector<std::string> names;
  for (const auto& e : test::fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  return names;
}

// The counted operations of the probe on a writable folder, in order:
// the check for star.dat, the probe file's create, close and delete, then
// star.dat's open and close.
constexpr long kProbeCreate = 2;
// The numbers follow the trace qrrqrr checked below: 1 exists, 2 create, 3 close, 4 delete, 5
// open, 6 close. A change in the probe's order moves both constants, and the table would then
// refuse the wrong operation.
constexpr long kArchiveOpen = 5;

TEST(Elevation, TheProbeTouchesWhatTheInstallWill) {
  test::TempDir tmp;
  test::fs::create_directories(tmp.path() / "data");
  test::write_bytes(tmp.path() / "data/star.dat", "archive");
  files::FaultyFileSystem fs(files::native());
  std::string kinds;
  fs.trace(&kinds);
  FakeElevation system(false, true, true);
  // dir() already ends in a slash, so the folder reaches before_start with both kinds of separator
  // at its end.
  EXPECT_EQ(before_start(fs, tmp.dir() + "\\", system), BeforeStart::Install);
  EXPECT_EQ(kinds, "qrrqrr");
  // The probe file must be gone again, with star.dat alone in the folder.
  EXPECT_EQ(listing(tmp.path() / "data"), std::vector<std::string>{"star.dat"});
  EXPECT_EQ(test::read_bytes(tmp.path() / "data/star.dat"), "archive");
}

TEST(Elevation, TheOfferFollowsTheProbeAndTheToken) {
  const struct {
    const char* name;
    long fail_at;  // the probe operation that is refused, 0 for none
    // In this table only code 5 leads to the question; 32 and 101 go straight on to the install,
    // which meets the error itself.
    int code;
    bool read_only_archive;
    bool elevated, answer, relaunches;
    BeforeStart outcome;
    bool asked;
    bool relaunch_tried;
  } cases[] = {
      {"a writable game folder", 0, 0, false, false, true, true, BeforeStart::Install, false, false},
      {"data folder refused, Yes", kProbeCreate, 5, false, false, true, true, BeforeStart::Relaunched, true,
       true},
      {"data folder refused, No", kProbeCreate, 5, false, false, false, true, BeforeStart::Install, true,
       false},
      {"data folder refused, the prompt cancelled", kProbeCreate, 5, false, false, true, false,
       BeforeStart::Install, true, true},
      {"data folder refused though elevated", kProbeCreate, 5, false, true, true, true, BeforeStart::Install,
       false, false},
      {"star.dat refused, Yes", kArchiveOpen, 5, false, false, true, true, BeforeStart::Relaunched, true,
       true},
      {"star.dat read-only", 0, 0, true, false, true, true, BeforeStart::Install, false, false},
      {"star.dat held by another program", kArchiveOpen, 32, false, false, true, true, BeforeStart::Install,
       false, false},
      {"data folder on a full disk", kProbeCreate, 101, false, false, true, true, BeforeStart::Install, false,
       false},
  };
  for (const auto& c : cases) {
    test::TempDir tmp;
    test::fs::create_directories(tmp.path() / "data");
    test::write_bytes(tmp.path() / "data/star.dat", "archive");
    // This refusal comes from the disk and not from arm. The read-only attribute stops an
    // administrator too, so a restart would not help and no question is expected.
    if (c.read_only_archive) test::set_read_only(tmp.path() / "data/star.dat", true);
    files::FaultyFileSystem fs(files::native());
    // One refusal only, the operations after it work. In the rows for star.dat the probe file was
    // therefore already made and deleted before the open fails.
    if (c.fail_at != 0) fs.arm(c.fail_at, c.code);
    FakeElevation system(c.elevated, c.answer, c.relaunches);
    const std::string GameDir = tmp.dir() + "\\";

    EXPECT_EQ(before_start(fs, GameDir, system), c.outcome) << c.name;
    // Compares the whole list, so a question asked twice fails as well as one not asked.
    EXPECT_EQ(system.questions,
              c.asked ? std::vector<std::string>{kElevationQuestion} : std::vector<std::string>{})
        << c.name;
    // The relaunch must be handed the folder exactly as before_start got it, separators included.
    EXPECT_EQ(system.relaunched, c.relaunch_tried ? std::optional<std::string>(GameDir) : std::nullopt)
        << c.name;
    EXPECT_EQ(listing(tmp.path() / "data"), std::vector<std::string>{"star.dat"})
        << c.name << ": left behind";
    EXPECT_EQ(test::read_bytes(tmp.path() / "data/star.dat"), "archive") << c.name;
  }
}

TEST(Elevation, AFolderWithoutTheArchiveIsLeftToTheInstall) {
  test::TempDir tmp;
  FakeElevation system(false, true, true);
  EXPECT_EQ(before_start(files::native(), tmp.dir(), system), BeforeStart::Install);
  EXPECT_TRUE(system.questions.empty());
  // With no star.dat to find, the probe must not even create its own file.
  EXPECT_TRUE(test::fs::is_empty(tmp.path()));
}

TEST(Elevation, TheQuestionReadsAsGiven) {
  // The Czech letters are written as UTF-8 bytes, so the check does not hang on how the compiler
  // reads the source. Each escape is followed by a letter that is no hex digit, which ends it.
  EXPECT_STREQ(kElevationQuestion,
               "Do slo\xC5\xBEky hry nelze zapisovat bez pr\xC3\xA1v spr\xC3\xA1vce.\r\n"
               "Spustit instalaci znovu jako spr\xC3\xA1vce?");
}

TEST(Elevation, TheHandedFolderReadsBackWhole) {
  for (const std::wstring folder :
       {L"c:\\star\\", L"C:\\Program Files (x86)\\GOG Games\\Star Trail\\", L"d:\\",
        L"\\\\server\\share\\hry\\", L"c:\\with \"quote\\\"\\", L"c:\\Hv\u011Bzdn\u00E1 stezka"}) {
    // A program name goes first because CommandLineToArgvW reads the first word by other rules.
    // The hard part is a folder ending in a backslash: inside quotes, a single one before the
    // closing quote would turn that quote into text.
    const std::wstring command = L"star-cz.exe " + quoted_argument(folder);
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(command.c_str(), &count);
    // Stops the test before a null result is indexed or freed.
    ASSERT_NE(arguments, nullptr);
    // A folder split at its spaces would give more than two words.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(std::wstring(arguments[1]), folder);
    // The array and its strings are one block, so one LocalFree releases them.
    LocalFree(arguments);
  }
}

}  // namespace
}  // namespace starcz::win32
#endif
