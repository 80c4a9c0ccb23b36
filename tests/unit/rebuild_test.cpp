// Rebuilding the archive from the working folder: offsets, data region, the
// loop over star.cze, progress, and failures that leave the old archive.
#include "archive/rebuild.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive/slots.h"
#include "archive/unpack.h"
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

std::string slot_bytes(const DirSlot& slot) {
  return std::string(slot.begin(), slot.end());
}

// What the rebuild must write: the lead byte, each slot with the running
// total as its offset, a zero, the contents back to back.
std::string expected_archive(char lead, const std::vector<DirSlot>& slots,
                             const std::vector<std::string>& contents) {
  // Grows by one slot for each entry, while data grows by that entry's contents.
  std::string header(1, lead);
  std::string data;
  for (std::size_t k = 0; k < slots.size(); ++k) {
    // The offset is taken before the contents are added, so it counts from the start of the data
    // region. Contents of 10, 0 and 3 bytes give the offsets 0, 10 and 10.
    header += slot_bytes(WriteSlotOffset(slots[k], static_cast<std::int32_t>(data.size())));
    data += contents[k];
  }
  // With no data at all the archive ends right after the last slot, without even the closing zero.
  if (data.empty()) return header;
  // The data region starts at kDataStart however few slots there are; the space between is filled
  // with zeros.
  header.resize(kDataStart, '\0');
  return header + data;
}

// Lays out a package folder and a game folder in a temporary directory, with a text in place of
// the archive. Tests that rebuild from files alone can thus tell an untouched archive by that
// text; those that unpack first write a real archive over it.
class Rebuild : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(data_);
    fs::create_directories(archive_.parent_path());
    write_bytes(archive_, old_archive_);
  }

  // star.cze of the given slots; closing adds the zero byte after them.
  void write_cze(const std::vector<DirSlot>& slots, bool closing = true, char lead = 'L') {
    std::string cze(1, lead);
    for (const DirSlot& s : slots) cze += slot_bytes(s);
    // The zero matters to the walk: a second or later slot that ends exactly at the end of
    // star.cze is not rebuilt.
    if (closing) cze.push_back('\0');
    write_bytes(data_ / "star.cze", cze);
  }
  void write_data(const std::string& name, const std::string& content) { write_bytes(data_ / name, content); }

  // Works from files alone: star.cze for the directory, AA.tmp for the lead byte and one file for
  // each entry name.
  void rebuild() { RebuildArchive(files::native(), archive_.string(), data_dir(), progress_); }
  // Hands the rebuild the same opened archive and working folder the unpacking used. Both must
  // live until the rebuild ends, since entries without a file in the package are copied from the
  // old archive.
  void unpack_and_rebuild() {
    OldArchive old(files::native(), archive_.string());
    WorkingFolder work(data_dir());
    UnpackArchive(files::native(), old, work, progress_);
    RebuildArchive(files::native(), old, work, progress_);
  }
  std::string data_dir() const { return data_.string() + "/"; }
  std::string archive() const { return read_bytes(archive_); }
  // Looks at the link itself, not its target, because the full-disk case puts a symbolic link at
  // this path.
  bool temp_left() const { return fs::exists(fs::symlink_status(archive_.string() + ".tmp")); }

  // Guards the walk's global state, which a rebuild leaves changed and the next test would
  // otherwise inherit.
  test::SlotStateGuard state_;
  // Must stay above data_ and archive_: members are initialised in the order of declaration, and
  // both paths are built from tmp_.
  test::TempDir tmp_;
  fs::path data_ = tmp_.path() / "pkg" / "data";
  fs::path archive_ = tmp_.path() / "game" / "data" / "star.dat";
  const std::string old_archive_ = "the old archive, which must survive a failed rebuild";
  RecordingProgress progress_;
};

// With no translated file in the package the round trip must change no byte, an empty entry among
// the others included.
TEST_F(Rebuild, UnpackThenRebuildGivesTheArchiveBack) {
  ArchiveBuilder builder;
  builder.entry("A.DAT", pattern(12345, 1))
      .entry("EMPTY", "")
      .entry("B.DAT", pattern(100001, 2))
      .entry("C.DAT", pattern(5000, 3))
      .entry("D.DAT", pattern(4999, 4))
      .entry("E.DAT", pattern(70000, 5))
      .fill_with_empty_entries();
  const std::string original = builder.bytes('L', 0);
  write_bytes(archive_, original);

  unpack_and_rebuild();

  const std::string rebuilt = archive();
  EXPECT_EQ(rebuilt.size(), original.size());
  EXPECT_TRUE(rebuilt == original);
  // After the comparison of the whole, this names the entry that differs, if one does.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(test::entry_of(rebuilt, k), test::entry_of(original, k)) << k;
  EXPECT_TRUE(fs::is_empty(data_)) << "nothing of the game in the package";
  EXPECT_FALSE(temp_left());
}

TEST_F(Rebuild, TranslatedFilesMoveTheOffsets) {
  ArchiveBuilder builder;
  builder.entry("A.DAT", pattern(300, 1))
      .entry("B.DAT", pattern(20000, 2))
      .entry("C.DAT", pattern(7000, 3))
      .entry("D.DAT", pattern(10, 4))
      .fill_with_empty_entries();
  write_bytes(archive_, builder.bytes());
  // Put there before the unpacking, so these files take the place of the game's entries of the
  // same name.
  write_data("B.DAT", pattern(23456, 7));  // larger than the game's
  write_data("C.DAT", "short");            // smaller

  unpack_and_rebuild();

  const std::string rebuilt = archive();
  const auto slots = test::read_slots(rebuilt);
  EXPECT_EQ(slots[0].offset, 0);
  EXPECT_EQ(slots[1].offset, 300);
  // The running total moves with the shipped sizes: 300 + 23456 = 23756, then 5 more for "short"
  // gives 23761.
  EXPECT_EQ(slots[2].offset, 300 + 23456);
  EXPECT_EQ(slots[3].offset, 300 + 23456 + 5);
  // The first empty entry points at the end of the data, 23771, and the empty ones after it add
  // nothing to the size.
  EXPECT_EQ(slots[4].offset, 300 + 23456 + 5 + 10);
  EXPECT_EQ(test::entry_of(rebuilt, 0), pattern(300, 1));
  EXPECT_EQ(test::entry_of(rebuilt, 1), pattern(23456, 7));
  EXPECT_EQ(test::entry_of(rebuilt, 2), "short");
  EXPECT_EQ(test::entry_of(rebuilt, 3), pattern(10, 4));
  EXPECT_EQ(rebuilt.size(), static_cast<std::size_t>(kDataStart) + 300 + 23456 + 5 + 10);
  // The byte between the last slot and the data is the directory's closing zero.
  EXPECT_EQ(rebuilt[kDataStart - 1], '\0');
}

TEST_F(Rebuild, SlotsKeepTheirNameBytesAndPlaceholdersGetOffsets) {
  const std::vector<DirSlot> slots = {
      make_slot("DUMMY", 0),
      make_slot("\x04"
                "ab",
                77),  // name "ab", offset replaced
      make_slot("DUMMY", 0),
      make_slot("ABCDEFGHIJKLMNOPQ", 0x41),  // name runs into the offset byte
      make_slot("DUMMY", 0),
  };
  write_cze(slots);
  // star.cze begins with 'L', so a 0xC3 at the front of the archive shows that the lead byte comes
  // from AA.tmp.
  write_data("AA.tmp", "\xC3");
  // Each of the three placeholders packs this file again. The contents are 10, 0, 10, 3 and 10
  // bytes long, so the offsets are 0, 10, 10, 20 and 23.
  write_data("DUMMY", "0123456789");
  write_data("ab", "");
  // The 17 letters fill the whole name field and leave no zero to end it. The first offset byte,
  // 0x41, is therefore read as one more letter, 'A', and the file looked for has 18.
  write_data("ABCDEFGHIJKLMNOPQA", "xyz");
  rebuild();

  EXPECT_EQ(archive(),
            expected_archive('\xC3', slots, {"0123456789", "", "0123456789", "xyz", "0123456789"}));
}

TEST_F(Rebuild, EntriesOfAnySizeLieBackToBackWhole) {
  // Sizes around the copy pieces and buffers an implementation might use.
  const std::vector<std::size_t> sizes[] = {
      {65535, 1, 65536},   {65536, 65536, 0, 65537}, {1, 131071, 2, 131072}, {4999, 5000, 5001, 0},
      {100000, 100001, 3}, {0, 0, 300000, 7},        {65536 * 3 + 5, 12, 0}, {1, 2, 3, 4, 5},
  };
  // Runs on across the rows, so that no two entries share a pattern and swapped or stale bytes
  // would show.
  int seed = 1;
  for (const auto& row : sizes) {
    // Each row is a rebuild of its own and must not start from the state the last one left.
    test::SlotStateGuard state;
    std::vector<DirSlot> slots;
    std::vector<std::string> contents;
    for (std::size_t k = 0; k < row.size(); ++k) {
      const std::string name = "F" + std::to_string(k);
      slots.push_back(make_slot(name, 0));
      contents.push_back(pattern(row[k], seed++));
      // Files of a longer row before stay in the folder; they do no harm, as only names listed in
      // star.cze are packed.
      write_data(name, contents.back());
    }
    write_cze(slots);
    write_data("AA.tmp", "L");
    rebuild();
    EXPECT_TRUE(archive() == expected_archive('L', slots, contents)) << "first size " << row[0];
  }
}

TEST_F(Rebuild, AllEmptyEntriesGiveByte0AndTheDirectoryOnly) {
  ArchiveBuilder builder;  // 1242 placeholders
  const std::string header = builder.bytes('L', 0).substr(0, kDataStart);
  write_bytes(data_ / "star.cze", header);
  write_data("AA.tmp", "L");
  write_data("DUMMY", "");
  rebuild();

  // One byte shorter than kDataStart: the lead byte and 1242 slots of 20 bytes make 24841, and
  // without data no closing zero is written.
  EXPECT_EQ(archive(), header.substr(0, kDataStart - 1));
  EXPECT_EQ(progress_.maxima, std::vector<int>{kDataStart});
  std::vector<int> positions = {0};
  // The first step after 0 is 41, the end of the second slot, not 21. The steps up to 24841 are
  // 1241, and the last slot is reported as the full size, 24842.
  for (int p = 41; p <= 24841; p += 20) positions.push_back(p);
  positions.push_back(kDataStart);
  EXPECT_EQ(progress_.positions, positions);
}

// After the first slot, which is always rebuilt, a slot counts only if at least one more byte
// follows it. Two slots end at byte 41, so a size of 41 gives one slot and 42 gives two; likewise
// 61 gives two and 62 gives three. The directory's 1242 slots are the upper limit.
TEST_F(Rebuild, TheSizeOfStarCzeDecidesWhichSlotsAreRebuilt) {
  const struct {
    std::size_t cze_size;
    int slots;
  } cases[] = {
      {21, 1},       {22, 1},       {41, 1},
      {42, 2},       {61, 2},       {62, 3},
      {24841, 1241}, {24842, 1242}, {24842 + 40, 1242},  // never beyond the directory
  };
  for (const auto& c : cases) {
    test::SlotStateGuard state;
    // The recorder belongs to the fixture, so without this the positions of the earlier sizes
    // would be counted too.
    progress_ = {};
    std::string cze(1, 'L');
    while (cze.size() < c.cze_size) cze += slot_bytes(make_slot("DUMMY", 0x070605));
    // The loop goes on until the size is reached or passed by part of a slot; this cuts it to the
    // exact byte.
    cze.resize(c.cze_size, '\0');
    write_bytes(data_ / "star.cze", cze);
    write_data("AA.tmp", "L");
    write_data("DUMMY", "xy");
    rebuild();

    // The slots in star.cze carry the offset 0x070605, and these carry 0. The two agree only if
    // the rebuild writes every offset anew.
    std::vector<DirSlot> slots(static_cast<std::size_t>(c.slots), make_slot("DUMMY", 0));
    EXPECT_EQ(archive(), expected_archive('L', slots, std::vector<std::string>(slots.size(), "xy")))
        << c.cze_size;
    EXPECT_EQ(progress_.maxima, std::vector<int>{static_cast<int>(c.cze_size)}) << c.cze_size;
    EXPECT_EQ(progress_.positions.size(), static_cast<std::size_t>(c.slots) + 1) << c.cze_size;
    // Progress ends at the size of star.cze, even when the file is longer than the directory.
    EXPECT_EQ(progress_.positions.back(), static_cast<int>(c.cze_size)) << c.cze_size;
  }
}

TEST_F(Rebuild, AMissingArchiveIsWrittenAnew) {
  // There is nothing to replace here, so the finished file has to take the name by itself.
  fs::remove(archive_);
  write_cze({make_slot("A", 0)});
  write_data("AA.tmp", "L");
  write_data("A", "abc");
  rebuild();
  EXPECT_EQ(archive(), expected_archive('L', {make_slot("A", 0)}, {"abc"}));
}

TEST_F(Rebuild, FailuresLeaveTheOldArchiveAsItWas) {
  const struct {
    const char* what;
    // Breaks one thing in a folder that would otherwise rebuild without error.
    void (*spoil)(const fs::path& data, const fs::path& archive);
    // The expected error code; -1 accepts any, as long as an EInOutError is thrown.
    int code;
  } cases[] = {
      {"missing entry file", [](const fs::path& d, const fs::path&) { fs::remove(d / "B"); }, kFileNotFound},
      {"read-only entry file", [](const fs::path& d, const fs::path&) { test::set_read_only(d / "B", true); },
       kAccessDenied},
      {"read-only archive", [](const fs::path&, const fs::path& a) { test::set_read_only(a, true); },
       kAccessDenied},
      {"missing star.cze", [](const fs::path& d, const fs::path&) { fs::remove(d / "star.cze"); },
       kFileNotFound},
      {"missing AA.tmp", [](const fs::path& d, const fs::path&) { fs::remove(d / "AA.tmp"); }, kFileNotFound},
      {"empty name",
       [](const fs::path& d, const fs::path&) {
         std::string cze = read_bytes(d / "star.cze");
         // The second slot begins at byte 21, after the lead byte and 20 bytes of the first. With
         // zeros throughout, it has no name to look for.
         cze.replace(21, 20, std::string(20, '\0'));
         write_bytes(d / "star.cze", cze);
       },
       -1},
      {"full disk",
       [](const fs::path&, const fs::path& a) { fs::create_symlink("/dev/full", a.string() + ".tmp"); },
       kDiskFull},
  };
  for (const auto& c : cases) {
    // The device exists on Linux but not everywhere; where it does, writing to it fails as on a
    // full disk.
    if (c.code == kDiskFull && !fs::exists("/dev/full")) continue;
    test::SlotStateGuard state;
    if (fs::exists(data_ / "B")) test::set_read_only(data_ / "B", false);  // Windows will not delete it
    fs::remove_all(data_);
    fs::create_directories(data_);
    // Undoes the read-only archive case for the rows after it. The archive's text is not written
    // again between rows, so each row also relies on the last one having left it whole.
    test::set_read_only(archive_, false);
    write_cze({make_slot("A", 0), make_slot("B", 0), make_slot("C", 0)});
    write_data("AA.tmp", "L");
    write_data("A", pattern(9000, 1));
    write_data("B", pattern(12000, 2));
    write_data("C", pattern(10, 3));
    c.spoil(data_, archive_);
    // Read after the spoiling, so that a star.cze the case itself changed is compared with its
    // changed form.
    const std::string cze_before = fs::exists(data_ / "star.cze") ? read_bytes(data_ / "star.cze") : "";

    try {
      rebuild();
      // Reached only when the rebuild returns; the catch below does not take it for the expected
      // failure.
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const EInOutError& e) {
      if (c.code > 0) {
        EXPECT_EQ(e.code(), c.code) << c.what;
      }
    }
    EXPECT_EQ(archive(), old_archive_) << c.what;
    // In the full-disk case this also means that the link put at the temporary name was removed.
    EXPECT_FALSE(temp_left()) << c.what;
    if (fs::exists(data_ / "star.cze")) {
      EXPECT_EQ(read_bytes(data_ / "star.cze"), cze_before) << c.what;
    }
  }
}

// The rebuild straight from the old archive, neighbouring entries copied
// together, against the rebuild from a folder that holds every entry as a
// file: the archive, the error, the walk's state after it and the progress
// are the same, whether a shipped file went missing or became read-only
// after the unpacking, or the disk fills up anywhere in the middle of the
// entries copied together, and nothing stays open.
TEST_F(Rebuild, StraightFromTheOldArchiveLeavesWhatARebuildFromFilesLeaves) {
  ArchiveBuilder builder;
  // The sizes rise from 300 to 2393 bytes, so a copy that starts or ends at the wrong entry
  // changes the result.
  for (int i = 0; i < 300; ++i) builder.entry("E" + std::to_string(i), pattern(300 + 7 * i, i));
  builder.entry("E40", "a later slot of a name takes the earlier one's bytes");
  builder.placeholder();
  const std::string archive = builder.bytes();
  // What one run leaves behind, copied out so that two runs can be compared after their disks are
  // gone.
  struct Outcome {
    int code = 0;
    std::string entry;
    bool seen = false;
    std::string archive;
    std::vector<int> positions;
    std::vector<int> maxima;
  };
  struct Failure {
    const char* what;
    const char* shipped;  // the shipped file that changes after the unpacking, or nullptr
    bool read_only;       // it becomes read-only (else it goes)
    std::int64_t room;    // bytes the disk takes beyond what it holds after the unpacking, or -1
  };
  // With files: every entry held is written into the folder first, as the
  // plain unpacking does.
  auto run = [&](bool with_files, const Failure& f) {
    files::MemoryFileSystem memory;
    memory.put("/game/data/star.dat", archive);
    memory.make_folder("/pkg/data");
    memory.put("/pkg/data/DUMMY", "placeholder bytes");
    // More than the unpacking keeps open, single entries of the old archive between them.
    for (int i = 0; i < 300; ++i) {
      // Every third entry, E0, E3 and so on, has no file and comes from the old archive; the other
      // 200 are shipped. Runs of copied bytes are thus broken up by files all the way through.
      if (i % 3 != 0) memory.put("/pkg/data/E" + std::to_string(i), "translated " + std::to_string(i));
    }
    Outcome o;
    RecordingProgress progress;
    // Each run starts from a clean walk state. The values wanted from it are copied into the
    // outcome before the guard goes out of scope.
    test::SlotStateGuard fresh;
    // Held in an optional so that the archive can be closed before the open files are counted.
    std::optional<OldArchive> opened;
    OldArchive& old = opened.emplace(memory, "/game/data/star.dat");
    WorkingFolder work("/pkg/data/", 150);  // fewer than it ships: the rest are opened again
    UnpackArchive(memory, old, work, progress);
    if (with_files) {
      // Writes out what the unpacking only holds, then the directory and the lead byte, which
      // gives the rebuild a folder complete in itself.
      for (const auto& [name, bytes] : test::held_entries(work, archive))
        memory.put("/pkg/data/" + name, bytes);
      memory.put("/pkg/data/star.cze", std::string(work.header()->begin(), work.header()->end()));
      memory.put("/pkg/data/AA.tmp", std::string(1, static_cast<char>(work.header()->front())));
      // A new WorkingFolder knows nothing of the unpacking and has no file open, so the rebuild
      // must find everything by name.
      work = WorkingFolder("/pkg/data/");
    }
    // Happens after the unpacking, when a shipped file may already be open.
    if (f.shipped != nullptr) {
      const std::string path = std::string("/pkg/data/") + f.shipped;
      if (f.read_only) {
        memory.set_read_only(path, true);
      } else {
        memory.delete_file(path);
      }
    }
    // The limit counts from what is in use now. The run with files has more on its disk, yet gets
    // the same room for the new archive.
    if (f.room >= 0) memory.set_quota(memory.used() + f.room, false);
    // Drops the steps of the unpacking, so that only the rebuild's own progress is compared.
    progress = RecordingProgress();
    o.code = test::code_of([&] { RebuildArchive(memory, old, work, progress); });
    // Read before anything is closed: these globals show the entry at which the walk stopped.
    o.entry = CurrentEntry.Name;
    o.seen = FullOffsetSeen;
    o.archive = memory.content("/game/data/star.dat");
    o.positions = progress.positions;
    o.maxima = progress.maxima;
    // The old archive and the working folder may both hold files open; only when both have let go
    // must the count be zero.
    opened.reset();  // the run's end
    work.clear();
    EXPECT_EQ(memory.open_files(), 0);
    return o;
  };
  // The placeholders' DUMMY is the one shipped file the unpacking never opens.
  const Failure failures[] = {
      {"none", nullptr, false, -1},
      {"the placeholders' file gone", "DUMMY", false, -1},
      {"the placeholders' file read-only", "DUMMY", true, -1},
      {"a shipped file gone, which the unpacking holds open", "E137", false, -1},
      {"no room at all", nullptr, false, 0},
      {"room for the header's start", nullptr, false, 24000},
      {"room for a few entries", nullptr, false, 30000},
      {"room up to the middle", nullptr, false, 90000},
      {"room for all but the end", nullptr, false, 155000},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.what);
    const bool dummy = f.shipped != nullptr && std::string(f.shipped) == "DUMMY";
    // A changed DUMMY fails with its own error and a limited disk with kDiskFull. E137 expects 0,
    // because the unpacking already has it open.
    const int want = dummy ? (f.read_only ? kAccessDenied : kFileNotFound) : f.room >= 0 ? kDiskFull : 0;
    const Outcome straight = run(false, f);
    EXPECT_EQ(straight.code, want);
    // E137 is checked on the straight run alone. A run from files would have to open it by name
    // after it was deleted, so there is no equal result to compare with. Its number is also its
    // slot, as the entries were added in order.
    if (f.shipped != nullptr && !dummy) {
      EXPECT_NE(test::entry_of(straight.archive, 137), test::entry_of(archive, 137))
          << "the file the unpacking opened is packed";
      continue;
    }
    const Outcome from_files = run(true, f);
    EXPECT_EQ(from_files.code, want);
    EXPECT_EQ(straight.code, from_files.code);
    EXPECT_EQ(straight.entry, from_files.entry);
    EXPECT_EQ(straight.seen, from_files.seen);
    EXPECT_EQ(straight.positions, from_files.positions);
    EXPECT_EQ(straight.maxima, from_files.maxima);
    EXPECT_TRUE(straight.archive == from_files.archive) << "the archives differ";
    // Two runs that agree could both have spoilt the archive, so a failed one is also held against
    // the bytes it began with.
    if (from_files.code != 0) {
      EXPECT_TRUE(straight.archive == archive) << "the old archive is gone";
    }
  }
}

// Entry files of 16 MiB, written sparse where the file system allows.
void write_sized(const fs::path& file, std::uintmax_t size) {
  // The file must exist before it can be resized; the added part reads as zeros.
  write_bytes(file, "");
  fs::resize_file(file, size);
}

TEST_F(Rebuild, OffsetsBeyond24BitsFailWithArchiveTooLarge) {
  write_cze({make_slot("BIG", 0), make_slot("A", 0)});
  write_data("AA.tmp", "L");
  // An offset has three bytes and reaches 16777215 at most. BIG itself starts at 0, but A would
  // start at 16777216, one too far.
  write_sized(data_ / "BIG", 16777216);
  write_data("A", "a");

  EXPECT_THROW(
      {
        try {
          // The inner try checks the message, then throws the error on so that EXPECT_THROW can
          // check its type.
          rebuild();
        } catch (const ArchiveTooLarge& e) {
          EXPECT_STREQ(e.what(), "Archive too large");
          throw;
        }
      },
      ArchiveTooLarge);
  EXPECT_EQ(archive(), old_archive_);
  EXPECT_FALSE(temp_left());
  EXPECT_TRUE(fs::exists(data_ / "star.cze"));
}

TEST_F(Rebuild, TheLargestOffsetStillFits) {
  write_cze({make_slot("BIG", 0), make_slot("A", 0), make_slot("B", 0)});
  write_data("AA.tmp", "L");
  // Puts A at 16777214 and B at 16777215, the highest offset three bytes can hold. The data itself
  // ends one byte further: the limit is on where an entry starts, not on where it ends.
  write_sized(data_ / "BIG", 16777214);
  write_data("A", "a");
  write_data("B", "b");
  rebuild();

  const std::string rebuilt = archive();
  const auto slots = test::read_slots(rebuilt);
  EXPECT_EQ(slots[1].offset, 16777214);
  // The offset follows the 17 bytes of the name, and all its bits are set.
  EXPECT_EQ(slots[2].raw.substr(17), "\xFF\xFF\xFF");
  EXPECT_EQ(rebuilt.size(), static_cast<std::size_t>(kDataStart) + 16777214 + 2);
  // The two small entries must lie right behind BIG, which shows that the high offsets match where
  // the data really is.
  EXPECT_EQ(rebuilt.substr(kDataStart + 16777214), "ab");
}

}  // namespace
}  // namespace starcz
