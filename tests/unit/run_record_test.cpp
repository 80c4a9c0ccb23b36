// What a run leaves in the working folder and in the game, in memory: the
// emptying stage takes only what the run made, a package works again, an
// unfinished run's leftovers go where they are as it left them, and one
// run at a time.
#include "archive/run_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/unpack.h"
#include "shell/sequence.h"
#include "support/silent_window.h"
#include "support/test_util.h"
#include "synthetic/archive_fixture.h"
#include "test_layers/memory_files.h"

namespace starcz {
namespace {

using files::MemoryFileSystem;

const std::string kArchive =
    test::ArchiveBuilder().entry("A.DAT", "aaaa").entry("B.DAT", "bbbbbb").entry("C.DAT", "cc").bytes();

class RunRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs_.put("/game/data/star.dat", kArchive);
    fs_.put("/game/star.exe", std::string(64, 'x'));
    fs_.put("/pkg/alone/star.txt", "");
    fs_.put("/pkg/data/B.DAT", "translated B");
    fs_.put("/pkg/data/DUMMY", "");  // the placeholders' file, as every package has it
  }

  InstallResult install(const std::string& package = "/pkg/") {
    test::SlotStateGuard fresh;
    test::SilentWindow window;
    return run_install(fs_, "/game/", folders_of_program(package + "star-cz-cli", '/'), window);
  }

  std::vector<std::string> files_in(const std::string& folder) { return fs_.all_files(folder); }
  std::string entry_in_archive(int slot) { return test::entry_of(fs_.content("/game/data/star.dat"), slot); }

  int unpack_code(const std::string& dataDir = "/pkg/data/") {
    test::SlotStateGuard fresh;
    test::RecordingProgress progress;
    return test::code_of([&] { UnpackArchive(fs_, "/game/data/star.dat", dataDir, progress); });
  }

  MemoryFileSystem fs_;
};

TEST_F(RunRecordTest, TheWorkingFolderHoldsAfterARunWhatItHeldBefore) {
  fs_.put("/pkg/data/TOWN01.TXT", "misnamed");
  fs_.put("/pkg/data/.hidden", "h");
  const std::vector<std::string> before = files_in("/pkg/data");
  ASSERT_EQ(install(), InstallResult::Completed);
  EXPECT_EQ(files_in("/pkg/data"), before);
  EXPECT_EQ(entry_in_archive(1), "translated B");
}

TEST_F(RunRecordTest, APackageInstallsAgainOnAFreshGame) {
  ASSERT_EQ(install(), InstallResult::Completed);
  fs_.put("/game/data/star.dat", kArchive);  // the game reinstalled
  ASSERT_EQ(install(), InstallResult::Completed);
  EXPECT_EQ(entry_in_archive(1), "translated B");
  EXPECT_EQ(fs_.content("/pkg/data/B.DAT"), "translated B");
}

TEST_F(RunRecordTest, APackageUnpackedIntoTheGameFolderLosesNothing) {
  fs_.put("/game/data/SAVE1.GAM", "saved game");
  fs_.put("/game/data/B.DAT", "translated B");
  fs_.put("/game/data/DUMMY", "");
  fs_.put("/game/alone/star.txt", "");
  ASSERT_EQ(install("/game/"), InstallResult::Completed);
  EXPECT_EQ(fs_.content("/game/data/SAVE1.GAM"), "saved game");
  EXPECT_EQ(entry_in_archive(1), "translated B");
  EXPECT_EQ(files_in("/game/data"), (std::vector<std::string>{"B.DAT", "DUMMY", "SAVE1.GAM", "star.dat"}));
}

TEST_F(RunRecordTest, AnUnfinishedRunsLeftoversGoWhereTheyAreAsItLeftThem) {
  // An earlier run killed in the unpacking: A and C made and recorded, an
  // entry in work; since then the player put a newer translation of C in.
  fs_.put("/pkg/data/A.DAT", "aaaa");
  fs_.put("/pkg/data/C.DAT", "cc");
  const files::FileIdentity a = fs_.identity("/pkg/data/A.DAT");
  const files::FileIdentity c = fs_.identity("/pkg/data/C.DAT");
  fs_.put("/pkg/data/C.DAT", "newer translated C");
  fs_.put("/pkg/data/.star-cz-entry-being-written", "half");
  auto line = [](const files::FileIdentity& id, const std::string& name) {
    return std::to_string(id.size) + " " + std::to_string(id.modified) + " " + std::to_string(id.id) + " " +
           name + "\n";
  };
  fs_.put("/pkg/data/.star-cz-run-of-this-package",
          "star-cz run record 1\n" + line(a, "A.DAT") + line(c, "C.DAT"));
  ASSERT_EQ(install(), InstallResult::Completed);
  EXPECT_EQ(files_in("/pkg/data"), (std::vector<std::string>{"B.DAT", "C.DAT", "DUMMY"}));
  EXPECT_EQ(fs_.content("/pkg/data/C.DAT"), "newer translated C");
  EXPECT_EQ(entry_in_archive(2), "newer translated C");
}

// A record names what its run was about to make before the files get their
// names: a listed file whose identity never reached the record (a kill or a
// power cut in between), or reads as changed but holds the entry's bytes (a
// system that renumbers its files on a new mount), is that run's; one with
// other bytes is the player's.
TEST_F(RunRecordTest, WhatARecordSaysWasAboutToBeMadeIsTheRunsOwn) {
  fs_.put("/pkg/data/A.DAT", "aaaa");
  const files::FileIdentity a = fs_.identity("/pkg/data/A.DAT");
  auto line = [](files::FileIdentity id, const std::string& name) {
    return std::to_string(id.size) + " " + std::to_string(id.modified) + " " + std::to_string(id.id) + " " +
           name + "\n";
  };
  files::FileIdentity renumbered = a;
  renumbered.id += 1000;
  const struct {
    const char* what;
    std::string record;
    std::string c_content;  // empty: no C.DAT
    std::vector<std::string> kept;
  } cases[] = {
      {"named, no identity line", "+ A.DAT\n+ C.DAT\n", "", {"B.DAT", "DUMMY"}},
      {"renumbered, the entry's bytes", "+ A.DAT\n" + line(renumbered, "A.DAT"), "", {"B.DAT", "DUMMY"}},
      {"an upper-case line, the entry's bytes",
       "+ a.dat\n" + line(renumbered, "a.dat"),
       "",
       {"B.DAT", "DUMMY"}},
      {"changed since, other bytes",
       "+ A.DAT\n+ C.DAT\n" + line(a, "A.DAT") + line(renumbered, "C.DAT"),
       "newer translated C",
       {"B.DAT", "C.DAT", "DUMMY"}},
      {"an identity line of the first format",
       "star-cz run record 1\n" + line(a, "A.DAT"),
       "",
       {"B.DAT", "DUMMY"}},
  };
  for (const auto& c : cases) {
    fs_.put("/pkg/data/A.DAT", "aaaa");
    if (!c.c_content.empty()) fs_.put("/pkg/data/C.DAT", c.c_content);
    const std::string record =
        c.record.rfind("star-cz", 0) == 0 ? c.record : "star-cz run record 2\n" + c.record;
    fs_.put("/pkg/data/.star-cz-run-of-this-package", record);
    fs_.put("/game/data/star.dat", kArchive);
    ASSERT_EQ(install(), InstallResult::Completed) << c.what;
    EXPECT_EQ(files_in("/pkg/data"), c.kept) << c.what;
    if (!c.c_content.empty()) {
      EXPECT_EQ(entry_in_archive(2), c.c_content) << c.what;
    }
    fs_.delete_file("/pkg/data/C.DAT");
  }
}

TEST_F(RunRecordTest, TheRecordNamesEveryFileBeforeItIsMadeAndNoneThatStoodThere) {
  ASSERT_EQ(unpack_code(), 0);
  const std::string record = fs_.content("/pkg/data/.star-cz-run-of-this-package");
  const std::size_t a = record.find("+ A.DAT\n"), c = record.find("+ C.DAT\n");
  ASSERT_NE(a, std::string::npos) << record;
  ASSERT_NE(c, std::string::npos) << record;
  EXPECT_EQ(record.find("B.DAT"), std::string::npos) << "the translation was there before";
  EXPECT_LT(std::max(a, c), record.find(" A.DAT\n", std::max(a, c))) << "named before they were listed";
}

TEST_F(RunRecordTest, ARecordThatIsNoRecordIsNeverObeyed) {
  fs_.put("/pkg/data/A.DAT", "aaaa");
  fs_.put("/outside.txt", "keep");
  const files::FileIdentity a = fs_.identity("/pkg/data/A.DAT");
  const files::FileIdentity o = fs_.identity("/outside.txt");
  const std::string good =
      std::to_string(a.size) + " " + std::to_string(a.modified) + " " + std::to_string(a.id);
  const std::string outside =
      std::to_string(o.size) + " " + std::to_string(o.modified) + " " + std::to_string(o.id);
  const struct {
    const char* what;
    std::string record;
  } cases[] = {
      {"another format", "star-cz run record 9\n" + good + " A.DAT\n"},
      {"a line cut short", "star-cz run record 1\n" + good + " A.DAT"},
      {"a name outside the folder",
       "star-cz run record 1\n" + good + " A.DAT\n" + outside + " ../../outside.txt\n"},
      {"garbage", "star-cz run record 1\nnot a number A.DAT\n"},
      {"a name outside the folder about to be made", "star-cz run record 2\n+ A.DAT\n+ ../../outside.txt\n"},
      {"an intent in the first format", "star-cz run record 1\n+ A.DAT\n"},
  };
  for (const auto& c : cases) {
    fs_.put("/pkg/data/.star-cz-run-of-this-package", c.record);
    EXPECT_EQ(unpack_code(), 0) << c.what;
    EXPECT_EQ(fs_.identity("/pkg/data/A.DAT"), a) << c.what << ": A.DAT was taken for a leftover";
    EXPECT_EQ(fs_.content("/outside.txt"), "keep") << c.what;
  }
}

TEST_F(RunRecordTest, ASecondRunInTheSameFolderStopsBeforeChangingAnything) {
  RunRecord first(fs_, "/pkg/data/");
  first.begin();
  const std::vector<std::string> before = files_in("/pkg");
  EXPECT_EQ(unpack_code(), kSharingViolation);
  EXPECT_EQ(files_in("/pkg"), before);
  EXPECT_EQ(io_error_text(kSharingViolation), "I/O error 32");
}

TEST_F(RunRecordTest, AMissingWorkingFolderStillFailsWithInvalidFilename) {
  EXPECT_EQ(unpack_code("/nowhere/data/"), kInvalidFilename);
}

// Where every new name costs a read of its folder (Windows), the entries in
// work grow in a subfolder of their own, gone after the run; one a killed
// run left goes with what is in it. The game comes out the same.
TEST_F(RunRecordTest, EntriesInWorkInASubfolderOfTheirOwnLeaveNothingBehind) {
  ASSERT_EQ(install(), InstallResult::Completed);
  const std::string rebuilt = fs_.content("/game/data/star.dat");
  fs_.set_names_read_the_folder(true);
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed files" : "scratch names");
    fs_.refuse_unnamed_files(!unnamed);
    fs_.create_folder("/pkg/data/.star-cz-entries-in-work");
    fs_.put("/pkg/data/.star-cz-entries-in-work/.star-cz-entry-being-written.2", "half");
    fs_.put("/game/data/star.dat", kArchive);
    ASSERT_EQ(install(), InstallResult::Completed);
    EXPECT_EQ(files_in("/pkg/data"), (std::vector<std::string>{"B.DAT", "DUMMY"}));
    EXPECT_FALSE(fs_.folder_exists("/pkg/data/.star-cz-entries-in-work"));
    EXPECT_EQ(fs_.content("/game/data/star.dat"), rebuilt);
  }
}

TEST_F(RunRecordTest, AFullDiskFailsInsteadOfCuttingEntriesShort) {
  fs_.put("/game/data/star.dat", test::ArchiveBuilder()
                                     .entry("A.DAT", "aaaa")
                                     .entry("B.DAT", std::string(100000, 'b'))
                                     .entry("C.DAT", "cc")
                                     .bytes());
  fs_.delete_file("/pkg/data/B.DAT");
  // The header files, the record and A, not B; on a disk that does not say
  // so beforehand (else the run would stop before writing anything).
  fs_.set_quota(fs_.used() + 1 + 24842 + 100, false);
  EXPECT_EQ(unpack_code(), kDiskFull);
  EXPECT_EQ(fs_.content("/pkg/data/A.DAT"), "aaaa");
  EXPECT_FALSE(fs_.file_exists("/pkg/data/C.DAT"));
  EXPECT_FALSE(fs_.file_exists("/pkg/data/B.DAT"));
  EXPECT_FALSE(fs_.file_exists("/pkg/data/.star-cz-entry-being-written")) << "the cut-short entry is removed";
}

}  // namespace
}  // namespace starcz
