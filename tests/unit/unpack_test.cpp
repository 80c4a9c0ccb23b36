// Unpacking the archive into the working folder, which the run holds in
// memory: the header, entries and their lengths, shipped files, names,
// failures and progress; and the package's data folder never written.
#include "archive/unpack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "archive/slots.h"
#include "archive/working_folder.h"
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

// What the working folder holds after an unpacking, as the rebuild sees it:
// the saved header files, the held entries, the folder's own files.
test::Snapshot working_files(const WorkingFolder& work, const std::string& archive,
                             const test::Snapshot& own_files) {
  // Entries are laid over the folder's own files, so where a name is in both, the held entry's
  // bytes win.
  test::Snapshot files = own_files;
  // A null header means none was saved; then neither star.cze nor AA.tmp is listed, which is how
  // the missing-archive test can expect an empty set.
  if (const auto* header = work.header()) {
    files["star.cze"] = std::string(header->begin(), header->end());
    files["AA.tmp"] = std::string(1, static_cast<char>(header->front()));
  }
  // The archive's bytes are handed in beside the folder because the entries' contents are worked
  // out from both.
  for (auto& [name, bytes] : test::held_entries(work, archive)) files[name] = bytes;
  return files;
}

// Looks one level deep: a subfolder shows up as the text "<folder>" and its contents are not
// compared. A folder that does not exist gives an empty snapshot, so tests may remove the data
// folder and still call unpack().
test::Snapshot folder_files(const fs::path& folder) {
  test::Snapshot files;
  if (!fs::exists(folder)) return files;
  for (const auto& e : fs::directory_iterator(folder)) {
    files[e.path().filename().string()] = e.is_regular_file() ? read_bytes(e.path()) : "<folder>";
  }
  return files;
}

// Fixture for a run on the real disk. A test writes an archive, calls unpack() or
// code_of_failure(), then reads the result through data_file() and data_files(), which rebuild the
// whole view from work_, the archive and the data folder on each call. The archive must therefore
// stay as it was unpacked until the checks are done.
class Unpack : public ::testing::Test {
 protected:
  // Makes the archive's folder but no archive; a test that skips write_archive() runs against a
  // missing one.
  void SetUp() override {
    fs::create_directories(data_);
    fs::create_directories(archive_.parent_path());
  }

  void write_archive(const std::string& bytes) { write_bytes(archive_, bytes); }
  // Unpacks, and checks that the package's data folder was only read.
  void unpack() {
    // Taken before the archive object exists, so that a write at any step of the run shows as a
    // difference.
    const test::Snapshot before = folder_files(data_);
    OldArchive old(files::native(), archive_.string());
    // Starts each run with a fresh folder. If constructing the archive above throws, this is not
    // reached and work_ keeps what an earlier run left.
    work_ = WorkingFolder(data_dir());
    const auto unchanged = [&] {
      EXPECT_EQ(test::differences(folder_files(data_), before), "") << "the data folder was written";
    };
    try {
      UnpackArchive(files::native(), old, work_, progress_);
    } catch (...) {
      // The folder is checked on the failing path too, then the exception goes on to
      // code_of_failure() or the test.
      unchanged();
      throw;
    }
    unchanged();
  }
  std::string data_dir() const { return data_.string() + "/"; }
  test::Snapshot working() const {
    // A missing archive stands as an empty string here, so the view can still be built after a run
    // without one.
    return working_files(work_, fs::exists(archive_) ? read_bytes(archive_) : "", folder_files(data_));
  }
  std::string data_file(const std::string& name) const {
    const test::Snapshot files = working();
    const auto it = files.find(name);
    // A marker instead of an empty string, because an entry of length zero is a valid result and
    // must be told apart from one that was never held.
    return it == files.end() ? "<missing>" : it->second;
  }
  std::set<std::string> data_files() const {
    std::set<std::string> names;
    for (const auto& [name, bytes] : working()) names.insert(name);
    return names;
  }

  // Returns 0 when unpack() ends normally, so 0 means no failure. Exceptions of other types are
  // not caught and fail the test.
  int code_of_failure() {
    try {
      unpack();
    } catch (const EInOutError& e) {
      return e.code();
    }
    return 0;
  }

  // FullOffsetSeen and CurrentEntry live outside the fixture, so the walk's state needs a guard of
  // its own. Tests that run several archives add a further guard for each round.
  test::SlotStateGuard state_;
  // Must be declared before data_ and archive_: members are initialised in order of declaration,
  // and both paths are built from it.
  test::TempDir tmp_;
  fs::path data_ = tmp_.path() / "pkg" / "data";
  fs::path archive_ = tmp_.path() / "game" / "data" / "star.dat";
  WorkingFolder work_{""};
  RecordingProgress progress_;
};

// On the disk and in memory alike, a failure in the middle of many entries
// leaves the walk's state, the progress and the entries held before it as a
// slot-by-slot run leaves them, and the data folder as it was.
TEST_F(Unpack, AFailureAmongManyEntriesLeavesWhatOneAtATimeLeaves) {
  ArchiveBuilder builder;
  // Length and seed both change with i, so bytes taken from a neighbouring entry cannot pass for
  // the right ones.
  for (int i = 0; i < 400; ++i) builder.entry("E" + std::to_string(i), pattern(500 + i, i));
  builder.entry("E10", "a later slot of a name keeps the earlier one's bytes");
  const std::string archive = builder.bytes();
  // 3, 150 and 399 fail near the start, in the middle and at the last distinct name; 400 is the
  // slot with the repeated E10, where nothing fails and the two runs must agree on success.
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
    // The same archive and the same read-only file again, in memory, as the yardstick for the disk
    // run.
    files::MemoryFileSystem memory;
    memory.put("/game/data/star.dat", archive);
    memory.make_folder("/pkg/data");
    if (failing != 400) {
      memory.put("/pkg/data/" + name, "read-only");
      memory.set_read_only("/pkg/data/" + name, true);
    }
    const std::vector<std::string> memory_before = memory.all_files("/pkg/data");
    RecordingProgress one_by_one;
    int memory_code = 0;
    bool memory_seen = false;
    std::string memory_name;
    WorkingFolder in_memory("/pkg/data/");
    {
      // Keeps the two runs from sharing the walk's state. What the test needs of it is copied out
      // before this scope closes.
      test::SlotStateGuard fresh;
      OldArchive old(memory, "/game/data/star.dat");
      memory_code = test::code_of([&] { UnpackArchive(memory, old, in_memory, one_by_one); });
      memory_seen = FullOffsetSeen;
      memory_name = CurrentEntry.Name;
    }
    EXPECT_EQ(memory.all_files("/pkg/data"), memory_before);
    int disk_code = 0;
    {
      test::SlotStateGuard fresh;
      disk_code = code_of_failure();
      // Compared inside the scope, while the state is still the one the disk run left.
      EXPECT_EQ(FullOffsetSeen, memory_seen);
      EXPECT_EQ(CurrentEntry.Name, memory_name);
      if (failing != 400) {
        EXPECT_EQ(CurrentEntry.Name, name) << "the walk's state is the failing slot's";
      }
    }
    EXPECT_EQ(disk_code, memory_code);
    EXPECT_EQ(disk_code, failing == 400 ? 0 : kAccessDenied);
    test::Snapshot shipped;
    // The in-memory view is given its shipped file by hand, since the disk view picks it up from
    // the real folder.
    if (failing != 400) shipped[name] = "read-only";
    EXPECT_EQ(test::differences(working(), working_files(in_memory, archive, shipped)), "");
    EXPECT_EQ(progress_.positions, one_by_one.positions);
    if (failing != 400) {
      // One step for each entry finished before the failure: with E3 failing, E0, E1 and E2 give
      // three positions.
      EXPECT_EQ(one_by_one.positions.size(), static_cast<std::size_t>(failing));
      // Made writable again so that remove_all can delete it at the start of the next round; some
      // systems refuse to delete a read-only file.
      test::set_read_only(data_ / name, false);
    }
    // Positions pile up in the recorder, so the next round needs an empty one.
    progress_ = RecordingProgress();
  }
}

TEST_F(Unpack, SavesTheHeaderWithAZeroInPlaceOfByte24841) {
  const std::string archive = ArchiveBuilder().entry("A", "abc").entry("END", "").bytes(0x9C, 0xEE);
  write_archive(archive);
  unpack();

  EXPECT_EQ(data_file("AA.tmp"), "\x9C");
  const std::string cze = data_file("star.cze");
  ASSERT_EQ(cze.size(), 24842u);
  // The first 24841 bytes are the archive's own and the last, at index 24841, is zero, which makes
  // 24842.
  EXPECT_EQ(cze, archive.substr(0, 24841) + '\0');
  EXPECT_EQ(read_bytes(archive_), archive);  // only read
}

TEST_F(Unpack, EntriesGetTheBytesUpToTheirSuccessorsOffset) {
  // The offsets are A 0, B 5, C 5 and END 11. Each length is the next offset less its own: 5, 0
  // and 6. END marks where C stops and is itself held as an empty entry; the placeholder yields
  // nothing.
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
  // A starts at 0 and B at 3. B sets the next offset to 3 while A is handled; the placeholder
  // after B does not move it, so B's length is 3 - 3 = 0 although four bytes are stored.
  write_archive(ArchiveBuilder().entry("A", "abc").entry("B", "defg").placeholder().bytes());
  unpack();
  EXPECT_EQ(data_file("A"), "abc");
  EXPECT_EQ(data_file("B"), "");  // NextOffset stays 3, its own offset
}

TEST_F(Unpack, FullOffsetSeenTurnsLaterDummySlotsIntoEntries) {
  // 197121 is 0x030201, so none of the three bytes of B's offset is zero.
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
  // A position is 1 + 20 * (slot + 1): slot 1, where A sits, gives 41, and the last slot, 1241,
  // gives 24841.
  EXPECT_EQ(progress_.positions.front(), 41);
  EXPECT_EQ(progress_.positions.back(), 24841);
}

TEST_F(Unpack, ANameInSeveralSlotsComesFromItsFirstEntry) {
  // The second A is not unpacked, but its offset still counts: B runs from 5 to 6 and gets its one
  // byte.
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
  // On a disk that tells case apart, a C.DAT beside c.dat would be possible; the shipped file must
  // stand in for the entry instead.
  EXPECT_EQ(data_files().count("C.DAT"), 0u);
}

TEST_F(Unpack, AReadOnlyFileAlreadyPresentStopsWithAccessDenied) {
  write_bytes(data_ / "B.DAT", "translated");
  // The shipped file's bytes would be kept anyway, yet the run still fails when the file cannot be
  // written to.
  test::set_read_only(data_ / "B.DAT", true);
  write_archive(ArchiveBuilder().entry("A.DAT", "aaa").entry("B.DAT", "bbb").entry("END", "").bytes());

  EXPECT_EQ(code_of_failure(), kAccessDenied);
  EXPECT_EQ(data_file("B.DAT"), "translated");
  EXPECT_EQ(data_file("A.DAT"), "aaa");  // nothing is undone
  EXPECT_EQ(data_files().count("END"), 0u);
}

TEST_F(Unpack, LargeEntriesAreCopiedWhole) {
  // Just under, at and just over 100000, then two full pieces, then two and a part, so that every
  // kind of last piece is met.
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
  // Raw slots let the offsets disagree with the data: B's offset of 150000 gives A its length,
  // while only 120000 bytes follow.
  write_archive(ArchiveBuilder().raw(make_slot("A", 0), held).raw(make_slot("B", 150000)).bytes());
  unpack();
  EXPECT_EQ(data_file("A"), held + std::string(30000, '\0'));
}

TEST_F(Unpack, AShortArchiveGivesZerosInStarCze) {
  // Keeps 68 bytes: the first byte, three whole slots of 20 and seven bytes of the fourth.
  const std::string archive = ArchiveBuilder().entry("A", "").bytes().substr(0, 1 + 20 * 3 + 7);
  write_archive(archive);
  EXPECT_EQ(code_of_failure(), kInvalidFilename);  // slot 3 onwards are zeros: an empty name
  // The header is saved before the slots are walked, so star.cze is there in spite of the failure:
  // 68 bytes of the archive, then 24774 zeros.
  const std::string cze = data_file("star.cze");
  ASSERT_EQ(cze.size(), 24842u);
  EXPECT_EQ(cze, archive + std::string(24842 - archive.size(), '\0'));
}

TEST_F(Unpack, TheLastSlotsEntryIsItsOwnSuccessorAndComesOutEmpty) {
  ArchiveBuilder builder;
  builder.entry("A", "0123456789");
  while (builder.slot_count() < static_cast<std::size_t>(kSlotCount) - 1) builder.placeholder();
  // Lands in slot 1241, the last one, with an offset of 10, right behind A's ten bytes.
  builder.raw(make_slot("LAST", 10), "last entry bytes");
  write_archive(builder.bytes());
  unpack();

  EXPECT_EQ(data_file("A"), "");  // followed by placeholders
  // No slot follows to give an end, so the length comes out as 10 - 10 = 0 and the stored bytes
  // are left unread.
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
  // The entries sit in slots 2, 4 and 5, which gives 61, 101 and 121; the placeholders in between
  // move nothing, and the maximum is set once for the whole run.
  EXPECT_EQ(progress_.positions, (std::vector<int>{61, 101, 121}));
}

TEST_F(Unpack, ADirectoryOfPlaceholdersWritesOnlyTheHeaderFiles) {
  write_archive(ArchiveBuilder().bytes());
  unpack();
  EXPECT_EQ(data_files(), (std::set<std::string>{"AA.tmp", "star.cze"}));
  // The maximum too is set only once there is an entry to unpack.
  EXPECT_TRUE(progress_.maxima.empty());
  EXPECT_TRUE(progress_.positions.empty());
}

TEST_F(Unpack, AMissingArchiveWritesNothing) {
  // Must return without throwing: a missing archive is no error here, and not even the two header
  // files appear.
  unpack();
  EXPECT_TRUE(data_files().empty());
  EXPECT_TRUE(progress_.positions.empty());
}

TEST_F(Unpack, FailuresBeforeAnythingIsWritten) {
  write_archive(ArchiveBuilder().entry("A", "a").bytes());
  // The archive is only read, yet a read-only one is refused.
  test::set_read_only(archive_, true);
  EXPECT_EQ(code_of_failure(), kAccessDenied);
  EXPECT_TRUE(data_files().empty());

  // Lifted first, so that the second failure can come only from the missing folder.
  test::set_read_only(archive_, false);
  fs::remove_all(data_);
  EXPECT_EQ(code_of_failure(), kInvalidFilename);  // no working folder
}

TEST_F(Unpack, NamesThatLeaveTheWorkingFolderFailBeforeAnythingIsCreated) {
  // The literal for the colon case is split after \x04 because C is a hex digit and would
  // otherwise be read as part of the escape.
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
    // The bad name sits between two good entries, with offset 1 because A holds one byte: A must
    // be unpacked, END must not be reached.
    write_archive(
        ArchiveBuilder().entry("A", "a").raw(make_slot(c.name_area, 1), "evil").entry("END", "").bytes());

    // The same code is expected on every system, even for a backslash or colon where the file
    // system would allow it in a name.
    EXPECT_EQ(code_of_failure(), kInvalidFilename) << c.what;
    EXPECT_EQ(data_files(), (std::set<std::string>{"AA.tmp", "star.cze", "A"})) << c.what;
    // The cases without a path have no single new file to look for; the code and the set of names
    // cover them.
    if (!std::string(c.outside).empty()) {
      EXPECT_FALSE(fs::exists(tmp_.path() / c.outside)) << c.what;
    }
  }
}

TEST_F(Unpack, AnEmptyNameThatIsNoPlaceholderFails) {
  // Placeholders are known by their name DUMMY, so an empty name counts as an entry and is
  // refused.
  write_archive(ArchiveBuilder().entry("A", "a").raw(make_slot("", 1), "zz").entry("END", "").bytes());
  EXPECT_EQ(code_of_failure(), kInvalidFilename);
  EXPECT_EQ(data_file("A"), "a");
}

// The run's working files are its own, in memory: an entry named like one
// (in any case) is refused at its slot, as is a name that only a folder has
// in the data folder (making the file there would fail).
TEST_F(Unpack, NamesTheRunCannotGiveAnEntryFailAtTheirSlot) {
  const struct {
    const char* name;
    int code;
  } cases[] = {{"AA.tmp", kInvalidFilename},   {"AA.TMP", kInvalidFilename}, {"STAR.CZE", kInvalidFilename},
               {"Star.cze", kInvalidFilename}, {"SUB", kAccessDenied},       {"SUb", kAccessDenied}};
  // Spelled unlike either entry, so both SUB and SUb can match it only without regard to case.
  fs::create_directories(data_ / "Sub");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::SlotStateGuard state;
    progress_ = RecordingProgress();
    write_archive(ArchiveBuilder().entry("A", "a").entry(c.name, "held").entry("END", "").bytes());
    EXPECT_EQ(code_of_failure(), c.code);
    EXPECT_EQ(progress_.positions, std::vector<int>{21}) << "the slots before it were unpacked";
    // The walk stops with the refused slot still current, in the archive's own spelling.
    EXPECT_EQ(CurrentEntry.Name, c.name);
    EXPECT_EQ(data_file("A"), "a");
    EXPECT_EQ(data_file("END"), "<missing>");
  }
}

}  // namespace
}  // namespace starcz
