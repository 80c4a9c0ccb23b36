// package check and package build name each mistake of a content folder in
// the same words, once, with its file and line; and check's advice never
// names a file that would take another translation's place.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands.h"
#include "package_build.h"
#include "package_check.h"
#include "support/test_util.h"
#include "synthetic/archive_fixture.h"
#include "test_layers/memory_files.h"

namespace starcz::tool {
namespace {

using files::MemoryFileSystem;

// Its path makes /kit/ the tool's own folder, which is where set_up puts the installer programs
// and CTIME.TXT that a build needs.
files::MemoryHost kit("/kit/star-cz-tool");

// Counts each place where the part begins, overlapping ones included, since the search goes on one
// character after the last hit.
std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A package that installs cleanly into its game: A.DAT and TOWN001.TXT
// translated, two patches.
void set_up(MemoryFileSystem& fs) {
  // Taken from the tool's own list, as the extra files are below, so the package stays complete
  // when those lists change.
  for (const std::string& program : installer_programs()) fs.put("/kit/" + program, "program");
  fs.put("/kit/CTIME.TXT", "text");
  fs.put("/package/data/A.DAT", "new!");
  fs.put("/package/data/TOWN001.TXT", "mesto");
  fs.put("/package/data/DUMMY", "");
  // Star.exe is xxxxOLDxxx, so OLD begins at position 5 and position 9 is an x: both patches
  // apply, and any problem found later comes from the case alone.
  fs.put("/package/alone/star.txt", "5\r\nNEW\r\nOLD\r\n9\r\nE\r\nx\r\n");
  for (const char* extra : kExtraFiles) fs.put(std::string("/package/alone/") + extra, extra);
  // TOWN002.TXT and B.DAT have no shipped file. They are the entries the advice may still suggest.
  fs.put("/game/data/star.dat", test::ArchiveBuilder()
                                    .entry("A.DAT", "old!")
                                    .entry("TOWN001.TXT", "town")
                                    .entry("TOWN002.TXT", "town")
                                    .entry("B.DAT", "bbb")
                                    .bytes());
  fs.put("/game/star.exe", "xxxxOLDxxx");
  // The folder the build's output goes into; /work/out itself does not exist yet.
  fs.make_folder("/work");
}

// What the commands say of one spoiled package: the check's result as data, and the output of the
// two builds as text.
struct Said {
  PackageCheck check;
  std::string built;            // package build's output without a game
  std::string built_with_game;  // and with --game /game
};

// Runs the check and both builds on the same files. It is meant only for packages with a mistake,
// because both builds are expected to return 1.
Said both_commands(MemoryFileSystem& fs) {
  Said said;
  {
    // The inner block ends this guard before the next one is made for the builds.
    test::SlotStateGuard fresh;
    said.check = check_package(fs, "/package", "/game");
  }
  Printed without, with;
  test::SlotStateGuard fresh;
  EXPECT_EQ(run_package_build(fs, kit, "/package", "/work/out", {}, without), 1) << without.out;
  // Both builds can name the same output folder because a refused build writes nothing there.
  EXPECT_EQ(run_package_build(fs, kit, "/package", "/work/out", {{"/game", ""}}, with), 1) << with.out;
  said.built = without.out;
  said.built_with_game = with.out;
  return said;
}

TEST(SameWords, EachMistakeReadsTheSameInCheckAndBuild) {
  struct Case {
    const char* what;
    std::function<void(MemoryFileSystem&)> spoil;
    std::string problem;  // the one problem both commands name
  } cases[] = {
      {"a replacement longer than its expected text",
       [](MemoryFileSystem& fs) {
         fs.put("/package/alone/star.txt", "5\r\nNEW\r\nOLD\r\n1\r\nxxxy\r\nxxx\r\n");
       },
       "alone/star.txt line 4: the replacement has 4 bytes, the expected text 3: both texts must have the "
       "same length"},
      {"an empty replacement",
       [](MemoryFileSystem& fs) { fs.put("/package/alone/star.txt", "5\r\nNEW\r\nOLD\r\n9\r\n\r\nx\r\n"); },
       "alone/star.txt line 4: the replacement text is empty: nothing to patch"},
      {"a device name in data/", [](MemoryFileSystem& fs) { fs.put("/package/data/CON.TXT", "x"); },
       "data/CON.TXT: the name is a Windows device name: no entry of the archive can have this name, so the "
       "installer would never use it"},
      {"a name ending in a dot", [](MemoryFileSystem& fs) { fs.put("/package/data/bad name.", "x"); },
       "data/bad name.: the name ends in a dot or a blank: no entry of the archive can have this name, so "
       "the "
       "installer would never use it"},
      {"LF line ends",
       [](MemoryFileSystem& fs) { fs.put("/package/alone/star.txt", "5\nNEW\nOLD\n9\nE\nx\n"); },
       "alone/star.txt line 1: a line ends in LF without CR (6 such line ends): the installer ends lines at "
       "CR only, so the LF would become part of the texts; save the list with CR LF line ends"},
      {"a blank line 4 at the end",
       [](MemoryFileSystem& fs) { fs.put("/package/alone/star.txt", "5\r\nNEW\r\nOLD\r\n\r\n"); },
       "alone/star.txt line 4: blank lines after the last patch: the install would stop here with an I/O "
       "error"},
      {"blank lines 10 and 11 at the end",
       [](MemoryFileSystem& fs) {
         fs.put("/package/alone/star.txt", "5\r\nNEW\r\nOLD\r\n9\r\nE\r\nx\r\n5\r\nN\r\nN\r\n\r\n  \r\n");
       },
       "alone/star.txt line 10: blank lines after the last patch: the install would stop here with an I/O "
       "error"},
      {"a number on the line after a blank one",
       [](MemoryFileSystem& fs) {
         fs.put("/package/alone/star.txt", "5\r\nNEW\r\nOLD\r\n\r\n9x\r\nE\r\nx\r\n");
       },
       "alone/star.txt line 5: invalid position number: the install would stop here with \"Invalid numeric "
       "input\""},
      {"a folder in data/", [](MemoryFileSystem& fs) { fs.put("/package/data/TOWN002/TOWN002.TXT", "x"); },
       "data/TOWN002/ is a folder: the installer takes only the files in data/ itself and would never use "
       "it; move the files it holds into data/ or remove it"},
      {"backups by the dozen",
       [](MemoryFileSystem& fs) {
         // Twelve files, T10 to T21, so that the report has to shorten its list: three are named
         // and 9 more are counted.
         for (int i = 10; i < 22; ++i) fs.put("/package/data/T" + std::to_string(i) + ".TXT.bak", "x");
       },
       "data/: 12 backup files (*.bak): remove them from the package: T10.TXT.bak, T11.TXT.bak, T12.TXT.bak "
       "and 9 more"},
      {"a backup in alone/", [](MemoryFileSystem& fs) { fs.put("/package/alone/star.txt~", "x"); },
       "alone/: 1 editor backup (*~): remove it from the package: star.txt~"},
      {"an extra file missing", [](MemoryFileSystem& fs) { fs.delete_file("/package/alone/config.bsp"); },
       "alone/config.bsp is missing from the package"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    set_up(fs);
    c.spoil(fs);
    const Said said = both_commands(fs);
    // Comparing the whole list, not searching it, shows that the mistake causes no second problem
    // elsewhere in the check.
    EXPECT_EQ(said.check.problems, std::vector<std::string>{c.problem}) << said.check.report;
    // Without a game the output is compared in full, so the problem and the closing count are all
    // the build may print.
    EXPECT_EQ(said.built, "problem: " + c.problem + "\n1 problem: nothing written.\n");
    // With a game the package is examined against it as well, and the mistake must not be named
    // again by that second look. Other text may come before the problem, hence the search instead
    // of a full comparison.
    EXPECT_EQ(count_of(said.built_with_game, "\nproblem: "), 1u) << said.built_with_game;
    EXPECT_NE(said.built_with_game.find("\nproblem: " + c.problem + "\n1 problem: nothing written.\n"),
              std::string::npos)
        << said.built_with_game;
  }
}

TEST(SameWords, TheAdviceNeverNamesAShippedFileNorAnswersANameNoEntryCanHave) {
  struct Case {
    const char* file;  // put into data/
    std::string problem;
  } cases[] = {
      // TOWN001.TXT is the nearest entry, but the package ships it: renaming
      // the file to it would put it in that translation's place.
      {"TOWN01.TXT", "TOWN01.TXT matches no entry; closest entry name: TOWN002.TXT"},
      {"town001.txt.old", "town001.txt.old matches no entry"},  // no entry is near it
      {"B.DT", "B.DT matches no entry; closest entry name: B.DAT"},
      {"A.DT", "A.DT matches no entry"},  // A.DAT, the only near one, is shipped
  };
  // TOWN01.TXT is two edits from TOWN002.TXT and gets it as advice. A.DT is two edits from B.DAT
  // as well, but in so short a name that no longer counts as near.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    MemoryFileSystem fs;
    set_up(fs);
    fs.put(std::string("/package/data/") + c.file, "x");
    test::SlotStateGuard fresh;
    const PackageCheck check = check_package(fs, "/package", "/game");
    // One problem only: the stray file leaves the rest of the package in order, and the report is
    // shown if anything else turns up.
    EXPECT_EQ(check.problems, std::vector<std::string>{c.problem}) << check.report;
  }
}

TEST(SameWords, AListWhoseFormIsWrongIsNotAlsoCountedAsNotApplying) {
  MemoryFileSystem fs;
  set_up(fs);
  // The second patch's texts differ in length, the third's expected text is not star.exe's.
  fs.put("/package/alone/star.txt", "5\r\nNEW\r\nOLD\r\n1\r\nxxxy\r\nxxx\r\n8\r\nQ\r\nZ\r\n");
  test::SlotStateGuard fresh;
  const PackageCheck check = check_package(fs, "/package", "/game");
  // Patch 2 is named for its form, and patch 3 does not apply because position 8 holds an x, not a
  // Z. The second problem therefore says 1 of 3: the malformed patch is in the total but not among
  // those that fail to apply.
  EXPECT_EQ(check.problems,
            (std::vector<std::string>{
                "alone/star.txt line 4: the replacement has 4 bytes, the expected text 3: both "
                "texts must have the same length",
                "1 of 3 patches do not apply fully to star.exe"}))
      << check.report;
  EXPECT_NE(
      check.report.find(
          "\n     4         1      4  ERROR the replacement has 4 bytes, the expected text 3: both texts "
          "must have the same length\n"),
      std::string::npos)
      << check.report;
  // The summary keeps the same division: patch 2 is counted under errors and patch 3 under those
  // that do not apply.
  EXPECT_NE(check.report.find("3 patches: 1 apply fully, 0 already applied, 0 apply partly, 1 do not apply, "
                              "1 errors\n"),
            std::string::npos)
      << check.report;
}

}  // namespace
}  // namespace starcz::tool
