// Unpacking the archive into the working folder: header files, entries and
// their lengths, files already present, names, failures and progress.
#include "archive/unpack.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#endif
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "archive/slots.h"
#include "files/errors.h"
#include "support/test_util.h"
#include "synthetic/archive_fixture.h"
#include "test_layers/memory_files.h"

namespace starcz {
namespace {

namespace fs = std::filesystem;
using test::ArchiveBuilder;
using test::make_slot;
using test::pattern;
using test::read_bytes;
using test::RecordingProgress;
using test::write_bytes;

class Unpack : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(data_);
    fs::create_directories(archive_.parent_path());
  }

  void write_archive(const std::string& bytes) { write_bytes(archive_, bytes); }
  void unpack() { UnpackArchive(files::native(), archive_.string(), data_dir(), progress_); }
  std::string data_dir() const { return data_.string() + "/"; }
  std::string data_file(const std::string& name) const { return read_bytes(data_ / name); }

  std::set<std::string> data_files() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(data_)) names.insert(e.path().filename().string());
    names.erase(RunRecord::kRecordName);  // the run's own record stays until the emptying stage
    return names;
  }

  int code_of_failure() {
    try {
      unpack();
    } catch (const EInOutError& e) {
      return e.code();
    }
    return 0;
  }

  test::SlotStateGuard state_;
  test::TempDir tmp_;
  fs::path data_ = tmp_.path() / "pkg" / "data";
  fs::path archive_ = tmp_.path() / "game" / "data" / "star.dat";
  RecordingProgress progress_;
};

// Many entries are written side by side on the disk; what a failure leaves
// must be what writing them one after the other leaves (in memory).
TEST_F(Unpack, AFailureAmongManyEntriesLeavesWhatOneAtATimeLeaves) {
  ArchiveBuilder builder;
  for (int i = 0; i < 400; ++i) builder.entry("E" + std::to_string(i), pattern(500 + i, i));
  builder.entry("E10", "a later slot of a name keeps the earlier one's file");
  const std::string archive = builder.bytes();
  for (const int failing : {3, 150, 399, 400}) {
    SCOPED_TRACE(failing);
    fs::remove_all(data_);
    fs::create_directories(data_);
    write_archive(archive);
    // A file of the failing slot's name that cannot be opened for writing.
    const std::string name = failing == 400 ? "E10" : "E" + std::to_string(failing);
    if (failing != 400) {
      write_bytes(data_ / name, "read-only");
      test::set_read_only(data_ / name, true);
    }
    files::MemoryFileSystem memory;
    memory.put("/game/data/star.dat", archive);
    memory.make_folder("/pkg/data");
    if (failing != 400) {
      memory.put("/pkg/data/" + name, "read-only");
      memory.set_read_only("/pkg/data/" + name, true);
    }
    RecordingProgress one_by_one;
    int memory_code = 0;
    bool memory_seen = false;
    {
      test::SlotStateGuard fresh;
      memory_code =
          test::code_of([&] { UnpackArchive(memory, "/game/data/star.dat", "/pkg/data/", one_by_one); });
      memory_seen = FullOffsetSeen;
    }
    int disk_code = 0;
    {
      test::SlotStateGuard fresh;
      disk_code = code_of_failure();
      EXPECT_EQ(FullOffsetSeen, memory_seen);
    }
    EXPECT_EQ(disk_code, memory_code);
    EXPECT_EQ(disk_code, failing == 400 ? 0 : kAccessDenied);
    std::set<std::string> in_memory;
    for (const std::string& f : memory.all_files("/pkg/data")) {
      if (f != RunRecord::kRecordName) in_memory.insert(f);
    }
    EXPECT_EQ(data_files(), in_memory);
    EXPECT_EQ(progress_.positions, one_by_one.positions);
    for (const std::string& f : in_memory) {
      if (f != name) {
        EXPECT_EQ(data_file(f), memory.content("/pkg/data/" + f)) << f;
      }
    }
    if (failing != 400) test::set_read_only(data_ / name, false);
    progress_ = RecordingProgress();
  }
}

// Writers side by side in memory, where unnamed files work and where they
// do not (each writer then has a scratch name of its own): the files, their
// bytes, the error, the walk's state and the progress are those of one
// writer, and no scratch file stays.
TEST_F(Unpack, FourWritersSideBySideLeaveWhatOneWriterLeaves) {
  ArchiveBuilder builder;
  for (int i = 0; i < 300; ++i) builder.entry("E" + std::to_string(i), pattern(300 + 7 * i, i));
  builder.entry("E20", "a later slot of a name keeps the earlier one's file");
  const std::string archive = builder.bytes();
  struct Outcome {
    int code = 0;
    bool seen = false;
    std::map<std::string, std::string> files;
    std::vector<int> positions;
  };
  auto run = [&](int writers, bool unnamed, int failing) {
    files::MemoryFileSystem memory;
    memory.put("/game/data/star.dat", archive);
    memory.put("/pkg/data/E5", "translated");
    if (failing >= 0) {
      memory.put("/pkg/data/E" + std::to_string(failing), "read-only");
      memory.set_read_only("/pkg/data/E" + std::to_string(failing), true);
    }
    memory.set_side_by_side(writers > 1);
    memory.refuse_unnamed_files(!unnamed);
    Outcome o;
    RecordingProgress progress;
    {
      test::SlotStateGuard fresh;
      o.code = test::code_of([&] { UnpackArchive(memory, "/game/data/star.dat", "/pkg/data/", progress); });
      o.seen = FullOffsetSeen;
    }
    for (const std::string& f : memory.all_files("/pkg/data")) {
      if (f != RunRecord::kRecordName) o.files[f] = memory.content("/pkg/data/" + f);
    }
    o.positions = progress.positions;
    EXPECT_EQ(memory.open_files(), 0);
    return o;
  };
  for (const int failing : {-1, 9, 150, 299}) {
    const Outcome one = run(1, true, failing);
    EXPECT_EQ(one.code, failing < 0 ? 0 : kAccessDenied);
    for (const bool unnamed : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << "failing at " << failing << (unnamed ? ", unnamed" : ", scratch names"));
      const Outcome four = run(4, unnamed, failing);
      EXPECT_EQ(four.code, one.code);
      EXPECT_EQ(four.seen, one.seen);
      EXPECT_EQ(four.positions, one.positions);
      EXPECT_EQ(four.files.size(), one.files.size());
      for (const auto& [name, bytes] : one.files) {
        const auto it = four.files.find(name);
        EXPECT_TRUE(it != four.files.end() && it->second == bytes) << name << " is missing or mixed up";
      }
      for (const auto& [name, bytes] : four.files) EXPECT_NE(name[0], '.') << name << " was left behind";
    }
  }
}

TEST_F(Unpack, SavesTheHeaderWithAZeroInPlaceOfByte24841) {
  const std::string archive = ArchiveBuilder().entry("A", "abc").entry("END", "").bytes(0x9C, 0xEE);
  write_archive(archive);
  unpack();

  EXPECT_EQ(data_file("AA.tmp"), "\x9C");
  const std::string cze = data_file("star.cze");
  ASSERT_EQ(cze.size(), 24842u);
  EXPECT_EQ(cze, archive.substr(0, 24841) + '\0');
  EXPECT_EQ(read_bytes(archive_), archive);  // only read
}

TEST_F(Unpack, EntriesGetTheBytesUpToTheirSuccessorsOffset) {
  write_archive(ArchiveBuilder()
                    .placeholder()
                    .entry("A.DAT", "hello")
                    .entry("B.DAT", "")
                    .entry("C.DAT", "world!")
                    .entry("END", "")
                    .bytes());
  unpack();

  EXPECT_EQ(data_files(), (std::set<std::string>{"AA.tmp", "star.cze", "A.DAT", "B.DAT", "C.DAT", "END"}));
  EXPECT_EQ(data_file("A.DAT"), "hello");
  EXPECT_EQ(data_file("B.DAT"), "");
  EXPECT_EQ(data_file("C.DAT"), "world!");
  EXPECT_EQ(data_file("END"), "");
}

TEST_F(Unpack, EntryBeforeAPlaceholderKeepsAnEarlierNextOffsetAndComesOutEmpty) {
  write_archive(ArchiveBuilder().entry("A", "abc").entry("B", "defg").placeholder().bytes());
  unpack();
  EXPECT_EQ(data_file("A"), "abc");
  EXPECT_EQ(data_file("B"), "");  // NextOffset stays 3, its own offset
}

TEST_F(Unpack, FullOffsetSeenTurnsLaterDummySlotsIntoEntries) {
  const std::string big = pattern(197121);  // makes the next offset 01 02 03
  write_archive(ArchiveBuilder()
                    .placeholder()
                    .entry("A", big)
                    .entry("B", "bb")
                    .placeholder()  // now an entry at offset 0
                    .entry("C", "c")
                    .bytes());
  unpack();

  EXPECT_TRUE(FullOffsetSeen);
  EXPECT_EQ(data_file("A"), big);
  EXPECT_EQ(data_file("B"), "");              // its successor, a DUMMY, now has offset 0
  EXPECT_EQ(data_file("DUMMY"), big + "bb");  // from the data start up to C's offset
  EXPECT_EQ(data_file("C"), "");
  // Slot 0 was still a placeholder; every slot from A on counted, up to the last.
  ASSERT_FALSE(progress_.positions.empty());
  EXPECT_EQ(progress_.positions.front(), 41);
  EXPECT_EQ(progress_.positions.back(), 24841);
}

TEST_F(Unpack, ANameInSeveralSlotsComesFromItsFirstEntry) {
  write_archive(
      ArchiveBuilder().entry("A", "first").entry("B", "x").entry("A", "second").entry("END", "").bytes());
  unpack();
  EXPECT_EQ(data_file("A"), "first");
  EXPECT_EQ(data_file("B"), "x");
}

TEST_F(Unpack, FilesAlreadyPresentStayByteForByte) {
  write_bytes(data_ / "B.DAT", "translated, longer than the original");
  write_bytes(data_ / "c.dat", "lower-case translation");
  write_archive(ArchiveBuilder()
                    .entry("A.DAT", "aaa")
                    .entry("B.DAT", "bbb")
                    .entry("C.DAT", "ccc")
                    .entry("END", "")
                    .bytes());
  unpack();

  EXPECT_EQ(data_file("A.DAT"), "aaa");
  EXPECT_EQ(data_file("B.DAT"), "translated, longer than the original");
  EXPECT_EQ(data_file("c.dat"), "lower-case translation");  // matched without regard to case
  EXPECT_EQ(data_files().count("C.DAT"), 0u);
}

TEST_F(Unpack, AReadOnlyFileAlreadyPresentStopsWithAccessDenied) {
  write_bytes(data_ / "B.DAT", "translated");
  test::set_read_only(data_ / "B.DAT", true);
  write_archive(ArchiveBuilder().entry("A.DAT", "aaa").entry("B.DAT", "bbb").entry("END", "").bytes());

  EXPECT_EQ(code_of_failure(), kAccessDenied);
  EXPECT_EQ(data_file("B.DAT"), "translated");
  EXPECT_EQ(data_file("A.DAT"), "aaa");  // nothing is undone
  EXPECT_FALSE(fs::exists(data_ / "END"));
}

TEST_F(Unpack, LargeEntriesAreCopiedWhole) {
  const std::size_t sizes[] = {99999, 100000, 100001, 200000, 250001};
  ArchiveBuilder builder;
  for (std::size_t i = 0; i < std::size(sizes); ++i)
    builder.entry("E" + std::to_string(i), pattern(sizes[i], i));
  write_archive(builder.entry("END", "").bytes());
  unpack();
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    EXPECT_EQ(data_file("E" + std::to_string(i)), pattern(sizes[i], i)) << sizes[i];
  }
}

TEST_F(Unpack, AnEntryRunningPastTheArchivesEndIsFilledWithZeros) {
  // A claims 150000 bytes, the archive holds 120000 of them: the second
  // piece comes up short and must not repeat the first piece's bytes.
  const std::string held = pattern(120000);
  write_archive(ArchiveBuilder().raw(make_slot("A", 0), held).raw(make_slot("B", 150000)).bytes());
  unpack();
  EXPECT_EQ(data_file("A"), held + std::string(30000, '\0'));
}

TEST_F(Unpack, AShortArchiveGivesZerosInStarCze) {
  const std::string archive = ArchiveBuilder().entry("A", "").bytes().substr(0, 1 + 20 * 3 + 7);
  write_archive(archive);
  EXPECT_EQ(code_of_failure(), kInvalidFilename);  // slot 3 onwards are zeros: an empty name
  const std::string cze = data_file("star.cze");
  ASSERT_EQ(cze.size(), 24842u);
  EXPECT_EQ(cze, archive + std::string(24842 - archive.size(), '\0'));
}

TEST_F(Unpack, TheLastSlotsEntryIsItsOwnSuccessorAndComesOutEmpty) {
  ArchiveBuilder builder;
  builder.entry("A", "0123456789");
  while (builder.slot_count() < static_cast<std::size_t>(kSlotCount) - 1) builder.placeholder();
  builder.raw(make_slot("LAST", 10), "last entry bytes");
  write_archive(builder.bytes());
  unpack();

  EXPECT_EQ(data_file("A"), "");  // followed by placeholders
  EXPECT_EQ(data_file("LAST"), "");
  EXPECT_EQ(progress_.maxima, std::vector<int>{24842});
  EXPECT_EQ(progress_.positions, (std::vector<int>{21, 24841}));
}

TEST_F(Unpack, ProgressMovesAfterEachEntryOnly) {
  write_archive(ArchiveBuilder()
                    .placeholder()
                    .placeholder()
                    .entry("A", "a")
                    .placeholder()
                    .entry("B", "b")
                    .entry("C", "")
                    .bytes());
  unpack();
  EXPECT_EQ(progress_.maxima, std::vector<int>{24842});
  EXPECT_EQ(progress_.positions, (std::vector<int>{61, 101, 121}));
}

TEST_F(Unpack, ADirectoryOfPlaceholdersWritesOnlyTheHeaderFiles) {
  write_archive(ArchiveBuilder().bytes());
  unpack();
  EXPECT_EQ(data_files(), (std::set<std::string>{"AA.tmp", "star.cze"}));
  EXPECT_TRUE(progress_.maxima.empty());
  EXPECT_TRUE(progress_.positions.empty());
}

TEST_F(Unpack, AMissingArchiveWritesNothing) {
  unpack();
  EXPECT_TRUE(data_files().empty());
  EXPECT_TRUE(progress_.positions.empty());
}

TEST_F(Unpack, FailuresBeforeAnythingIsWritten) {
  write_archive(ArchiveBuilder().entry("A", "a").bytes());
  test::set_read_only(archive_, true);
  EXPECT_EQ(code_of_failure(), kAccessDenied);
  EXPECT_TRUE(data_files().empty());

  test::set_read_only(archive_, false);
  fs::remove_all(data_);
  EXPECT_EQ(code_of_failure(), kInvalidFilename);  // no working folder
}

TEST_F(Unpack, NamesThatLeaveTheWorkingFolderFailBeforeAnythingIsCreated) {
  const struct {
    const char* what;
    std::string name_area;  // first byte dropped by the name rule
    std::string outside;    // where the name would lead, relative to the temp folder
  } cases[] = {
      {"backslash", "\x04..\\x", "pkg/x"},
      {"slash", "\x04../y", "pkg/y"},
      {"colon",
       "\x04"
       "C:x",
       ""},
      {"two folders up", "\x04../../escaped", "escaped"},
      {"the working folder itself", "\x04.", ""},
      {"the folder above", "\x04..", ""},
  };
  for (const auto& c : cases) {
    test::SlotStateGuard state;
    fs::remove_all(data_);
    fs::create_directories(data_);
    write_archive(
        ArchiveBuilder().entry("A", "a").raw(make_slot(c.name_area, 1), "evil").entry("END", "").bytes());

    EXPECT_EQ(code_of_failure(), kInvalidFilename) << c.what;
    EXPECT_EQ(data_files(), (std::set<std::string>{"AA.tmp", "star.cze", "A"})) << c.what;
    if (!std::string(c.outside).empty()) {
      EXPECT_FALSE(fs::exists(tmp_.path() / c.outside)) << c.what;
    }
  }
}

TEST_F(Unpack, AnEmptyNameThatIsNoPlaceholderFails) {
  write_archive(ArchiveBuilder().entry("A", "a").raw(make_slot("", 1), "zz").entry("END", "").bytes());
  EXPECT_EQ(code_of_failure(), kInvalidFilename);
  EXPECT_EQ(data_file("A"), "a");
}

#ifndef _WIN32  // needs /dev/full, fork and file size limits
TEST_F(Unpack, AnEntryCutShortByAFailureNeverStandsUnderItsName) {
  // The second entry runs into a write failure half-way: no file "B" may stay,
  // or the next run would keep it like a translated file and pack it cut short.
  write_archive(
      ArchiveBuilder().entry("A", "a").entry("B", std::string(250000, 'b')).entry("END", "").bytes());
  // A file size limit in a child process makes the second 100000-byte piece fail (EFBIG).
  const int code = test::exit_code_in_child([&] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100000, 100000};
    setrlimit(RLIMIT_FSIZE, &limit);
    return code_of_failure();
  });
  ASSERT_GE(code, 0);
  EXPECT_EQ(code, EFBIG);
  EXPECT_TRUE(fs::exists(data_ / "A"));
  EXPECT_FALSE(fs::exists(data_ / "B"));
}

#endif

}  // namespace
}  // namespace starcz
