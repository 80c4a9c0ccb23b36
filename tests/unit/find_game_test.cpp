// The game near a folder that does not hold it, and the extra files that
// could not be copied, in memory: what the player is asked or told, and
// where the install goes.
#include "shell/find_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/names.h"
#include "archive/slots.h"
#include "shell/sequence.h"
#include "shell/texts.h"
#include "support/memory_install.h"
#include "support/silent_window.h"
#include "synthetic/archive_fixture.h"
#include "test_layers/memory_files.h"

namespace starcz {
namespace {

using test::ArchiveBuilder;

// The data folder ends in a backslash although put_package stores its files under /pkg/data/ with
// a slash.
const InstallerFolders kFolders{"/pkg/", "/pkg/data\\"};

// A game at `at` (a folder with a trailing "/"), and the package at /pkg/.
void put_game(files::MemoryFileSystem& fs, const std::string& at) {
  // The archive's one entry has the same name as the package's A.DAT but different content, so the
  // install has something to replace.
  fs.put(at + "data/star.dat", ArchiveBuilder().entry("A.DAT", "old A").bytes());
  fs.put(at + "star.exe", "MZab" + std::string(20, 'x'));
}

void put_package(files::MemoryFileSystem& fs) {
  fs.put("/pkg/data/A.DAT", "translated A");
  fs.put("/pkg/data/DUMMY", "");
  fs.put("/pkg/alone/star.txt", "3\r\nCZ\r\nab\r\n");
  // Each extra file contains its own name, so a copy found in a game folder can be recognised by
  // its content.
  for (const char* name : kExtraFiles) fs.put(std::string("/pkg/alone/") + name, name);
}

TEST(FindGame, AFolderNearTheChosenOneIsOfferedWhenItIsTheOnlyOne) {
  // The search goes up as well as down: from the game's data folder it finds the game above.
  // Downwards it reaches two levels, so from /a/ the game in /a/b/c/STAR/ is not found.
  const struct {
    const char* what;
    std::vector<std::string> games;
    std::string chosen;
    std::vector<std::string> near;
  } cases[] = {
      {"the game's data folder", {"/Hry/STAR/"}, "/Hry/STAR/data/", {"/Hry/STAR/"}},
      {"the game's parent", {"/Hry/STAR/"}, "/Hry/", {"/Hry/STAR/"}},
      {"a store's folder, the game one further down",
       {"/GOG Games/Star Trail/STARTRAIL/"},
       "/GOG Games/",
       {"/GOG Games/Star Trail/STARTRAIL/"}},
      {"no separator at the end", {"/Hry/STAR/"}, "/Hry", {"/Hry/STAR/"}},
      {"an empty folder", {"/Hry/STAR/"}, "/Prazdna/", {}},
      {"three levels down is too far", {"/a/b/c/STAR/"}, "/a/", {}},
      {"two games below", {"/Hry/STAR/", "/Hry/STAR2/"}, "/Hry/", {"/Hry/STAR/", "/Hry/STAR2/"}},
  };
  for (const auto& c : cases) {
    files::MemoryFileSystem fs;
    // This folder exists but is empty, which is a different case from a path that is not there at
    // all.
    fs.make_folder("/Prazdna");
    for (const std::string& g : c.games) put_game(fs, g);
    EXPECT_EQ(game_folders_near(fs, c.chosen), c.near) << c.what;
  }
}

TEST(FindGame, TheInstallAsksAndGoesOnInTheFolderTakenOrSaysWhatAGameFolderHolds) {
  const struct {
    const char* what;
    std::vector<std::string> games;
    bool answer;
    InstallResult result;
    std::string message;  // the first message shown
  } cases[] = {
      {"one game below, Ano", {"/Hry/STAR/"}, true, InstallResult::Completed, texts::kCompletion},
      {"one game below, Ne", {"/Hry/STAR/"}, false, InstallResult::WrongGameFolder, wrong_folder_text({})},
      {"none",
       {},
       true,
       InstallResult::WrongGameFolder,
       std::string(texts::kWrongFolder) + "\n" + texts::kWhatAGameFolderHolds},
      {"two below",
       {"/Hry/STAR/", "/Hry/STAR2/"},
       true,
       InstallResult::WrongGameFolder,
       wrong_folder_text({"/Hry/STAR/", "/Hry/STAR2/"})},
  };
  for (const auto& c : cases) {
    const test::SlotStateGuard slots;
    // CurrentEntry and FullOffsetSeen outlive a single run, so they are cleared for each row.
    // Otherwise an earlier install could affect the next.
    CurrentEntry = {};
    FullOffsetSeen = false;
    files::MemoryFileSystem fs;
    fs.make_folder("/Hry");
    for (const std::string& g : c.games) put_game(fs, g);
    put_package(fs);
    test::SilentWindow window;
    // The reply is set beforehand, because run_install asks its question and carries on within the
    // one call.
    window.answer = c.answer;
    EXPECT_EQ(run_install(fs, "/Hry/", kFolders, window), c.result) << c.what;
    ASSERT_FALSE(window.messages.empty()) << c.what;
    EXPECT_EQ(window.messages[0], c.message) << c.what;
    // A question is put only when there is exactly one candidate. With two, the player gets a
    // message naming both and has to choose again.
    const bool asked = c.games.size() == 1;
    EXPECT_EQ(window.questions, asked ? std::vector<std::string>{found_game_question("/Hry/STAR/")}
                                      : std::vector<std::string>{})
        << c.what;
    if (c.result == InstallResult::Completed) {
      // The folder taken over is the game's, not the /Hry/ that was passed in.
      EXPECT_EQ(window.game_folder, "/Hry/STAR/") << c.what;
      EXPECT_EQ(fs.content("/Hry/STAR/svitek.txt"), "svitek.txt") << c.what << ": installed there";
    } else {
      // After a refusal or an unclear choice nothing may have been written into the game found.
      EXPECT_FALSE(fs.file_exists("/Hry/STAR/svitek.txt")) << c.what;
    }
  }
}

TEST(FindGame, AnExtraFileNotCopiedIsNamedInTheCompletionMessage) {
  const test::SlotStateGuard slots;
  CurrentEntry = {};
  FullOffsetSeen = false;
  files::MemoryFileSystem fs;
  put_game(fs, "/game/");
  put_package(fs);
  // The file has to be in place before it can be marked read-only. The mark is what makes the
  // later copy onto it fail.
  fs.put("/game/svitek.txt", "the player's own, read-only");
  fs.set_read_only("/game/svitek.txt", true);
  test::SilentWindow window;
  EXPECT_EQ(run_install(fs, "/game/", kFolders, window), InstallResult::Completed);
  // The failed copy does not stop the install or bring up a message of its own: its name is added
  // to the one completion message.
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0],
            std::string(texts::kCompletion) + "\r" + texts::kExtraNotCopied + "svitek.txt.");
  // Another extra file still arrives, so one failure does not end the copying of the rest.
  EXPECT_EQ(fs.content("/game/config.bsp"), "config.bsp");
}

}  // namespace
}  // namespace starcz
