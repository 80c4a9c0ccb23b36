// Writes the archive anew from the working folder into a file beside it, and
// puts it in place of the old one only once every slot is done.
#include "archive/rebuild.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/names.h"
#include "archive/slots.h"
#include "concurrency/jobs_in_order.h"
#include "files/errors.h"
#include "files/files.h"

namespace starcz {
namespace {

using files::File;

// Entry files are copied in pieces of this size.
constexpr std::int64_t kCopyBlock = 64 * 1024;
// Where opens are slow, this many threads open the entry files at most this
// many ahead of the copy.
constexpr int kOpeners = 4;
constexpr std::size_t kOpenAhead = 64;
// star.cze as far as any slot or successor reaches: byte 0, the directory,
// the successor read after the last slot.
constexpr std::int64_t kDirectoryReach = kDirectoryStart + std::int64_t{kSlotCount + 1} * kSlotSize;

void copy_whole(File& from, std::int64_t size, File& to, std::vector<std::uint8_t>& buffer) {
  for (std::int64_t done = 0; done < size; done += kCopyBlock) {
    const std::size_t block = static_cast<std::size_t>(std::min(kCopyBlock, size - done));
    from.read(buffer.data(), block);
    to.write(buffer.data(), block);
  }
}

// The slot at p and the 20 bytes after it, as two counted reads from star.cze
// would give them: what star.cze does not hold leaves the buffers as they
// were. Returns the read position after both.
std::int64_t read_slot_pair(const std::vector<std::uint8_t>& cze, std::int64_t p, DirSlot& slot,
                            DirSlot& successor) {
  for (DirSlot* into : {&slot, &successor}) {
    const std::int64_t n = std::clamp<std::int64_t>(static_cast<std::int64_t>(cze.size()) - p, 0, kSlotSize);
    std::copy_n(cze.begin() + static_cast<std::ptrdiff_t>(std::min<std::int64_t>(p, cze.size())), n,
                into->begin());
    p += n;
  }
  return p;
}

// The names the walk below opens, in its order: the same walk over star.cze,
// with the slot state put back after it. (Where a star.cze cut short makes a
// slot reuse bytes the walk wrote, a name may differ: that slot is opened
// where it is reached.)
std::vector<std::string> names_to_open(const std::vector<std::uint8_t>& cze, std::int64_t cze_size) {
  const typ1 entry = CurrentEntry;
  const bool seen = FullOffsetSeen;
  std::vector<std::string> names;
  DirSlot slot{};
  DirSlot successor{};
  std::int64_t p = kDirectoryStart;
  for (int k = 0; k < kSlotCount; ++k) {
    const bool at_end = read_slot_pair(cze, p, slot, successor) >= cze_size;
    ParseSlotPair(slot, successor);
    names.push_back(CurrentEntry.Name);
    p += kSlotSize;
    if (at_end) break;
  }
  CurrentEntry = entry;
  FullOffsetSeen = seen;
  return names;
}

}  // namespace

void RebuildArchive(files::FileSystem& fs, OldArchive& old, const std::string& dataDir, Progress& progress) {
  // A read-only or locked archive must fail here, before any work, as it
  // would when the archive is opened for writing in place. The run's handle
  // is kept open until the new one has replaced it.
  old.open(true);
  if (!fs.replaces_open_files()) old.file().close();
  files::PendingFile pending(fs, old.path());
  File& archive = pending.file();

  // star.cze is read once; its size decides where the walk ends.
  std::vector<std::uint8_t> cze;
  std::int64_t cze_size = 0;
  {
    File file = fs.open(dataDir + kHeaderFile);
    cze_size = file.size();
    progress.set_progress_max(static_cast<int>(cze_size));
    progress.set_progress_position(0);
    cze.resize(static_cast<std::size_t>(std::min(cze_size, kDirectoryReach)));
    cze.resize(file.read_some(cze.data(), cze.size()));  // a file that shrank gives what it holds
    file.close();
  }

  // The header is assembled here and written once, after the entries; what
  // is never set stays out of the file, as in a slot-by-slot write.
  std::vector<std::uint8_t> header(kDataStart - 1, 0);
  std::int64_t header_end = 1;
  {
    File aa = fs.open(dataDir + kFirstByteFile);
    aa.read_some(header.data(), 1);
    aa.close();
  }

  // Opened ahead where that pays; a failure to open is met, as without,
  // when the walk reaches its slot. Those never reached are closed unread.
  std::vector<std::string> ahead;
  std::optional<JobsInOrder<File>> opened;
  if (fs.opens_are_slow() && fs.writes_side_by_side(dataDir)) {
    ahead = names_to_open(cze, cze_size);
    opened.emplace(ahead.size(), [&](std::size_t k, int) {
      File file = fs.open(dataDir + ahead[k]);
      try {
        file.size();  // the first look at an open file may cost a round trip too
      } catch (const EInOutError&) {
        // met again, in its place, by the copy
      }
      return file;
    });
    opened->start(kOpeners, kOpenAhead);
  }
  const auto open_entry = [&](int k) {
    const auto slot = static_cast<std::size_t>(k);
    if (opened && slot < ahead.size() && ahead[slot] == CurrentEntry.Name) return opened->take(slot);
    return fs.open(dataDir + CurrentEntry.Name);
  };

  std::vector<std::uint8_t> buffer(kCopyBlock);
  DirSlot slot{};
  DirSlot successor{};
  std::int64_t p = kDirectoryStart;
  std::int64_t total = 0;
  // A star.cze longer than the header still gives no more slots than the
  // directory holds: further ones would land on the data region.
  for (int k = 0; k < kSlotCount; ++k) {
    // Past its end the walk stops, as a walk reading star.cze itself would.
    const bool at_end = read_slot_pair(cze, p, slot, successor) >= cze_size;
    ParseSlotPair(slot, successor);
    if (total > kMaxOffset) throw ArchiveTooLarge();

    File entry = open_entry(k);
    // The entries go back to back: only the first finds the archive elsewhere.
    if (archive.position() != kDataStart + total) archive.seek(kDataStart + total);
    const std::int64_t size = entry.size();
    copy_whole(entry, size, archive, buffer);
    entry.close();

    slot = WriteSlotOffset(slot, static_cast<std::int32_t>(total));
    total += size;
    std::copy(slot.begin(), slot.end(), header.begin() + p);
    p += kSlotSize;
    header_end = p;
    if (k > 0) progress.set_progress_position(static_cast<int>(p));
    if (at_end) break;
  }
  opened.reset();

  archive.seek(0);
  archive.write(header.data(), static_cast<std::size_t>(header_end));
  pending.commit();
  // Only now are the old archive's blocks given back, after the new one is
  // safely in place: the commit need not wait for that on the disk.
  old.file() = File();
  fs.delete_file(dataDir + kHeaderFile);  // a star.cze that stays is removed with the working files
  progress.set_progress_position(progress.progress_max());
}

void RebuildArchive(files::FileSystem& fs, const std::string& path, const std::string& dataDir,
                    Progress& progress) {
  OldArchive old(fs, path);
  RebuildArchive(fs, old, dataDir, progress);
}

}  // namespace starcz
