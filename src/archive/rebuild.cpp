// Writes the archive anew into a file beside it, straight from the old
// archive and the shipped files, and puts it in place of the old one only
// once every slot is done.
#include "archive/rebuild.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/entry_bytes.h"
#include "archive/names.h"
#include "archive/slots.h"
#include "files/errors.h"
#include "files/files.h"

namespace starcz {
namespace {

using files::File;

// Shipped files are copied in blocks of this size where the system cannot
// copy them itself.
constexpr std::int64_t kCopyBlock = 64 * 1024;
// star.cze as far as any slot or successor reaches: byte 0, the directory,
// the successor read after the last slot.
constexpr std::int64_t kDirectoryReach = kDirectoryStart + std::int64_t{kSlotCount + 1} * kSlotSize;

// A file whole, by the system where it copies itself, the rest through the
// buffer in full reads: a file that shrank meanwhile fails with 100.
void copy_file(File& from, std::int64_t size, File& to, std::vector<std::uint8_t>& buffer) {
  const std::int64_t by_system = copy_by_system(from, to, 0, size);
  if (by_system == size) return;
  from.seek(by_system);
  for (std::int64_t done = by_system; done < size; done += kCopyBlock) {
    const std::size_t block = static_cast<std::size_t>(std::min(kCopyBlock, size - done));
    from.read(buffer.data(), block);
    to.write(buffer.data(), block);
  }
}

// The slots whose bytes come from the old archive wait here until a slot of
// a shipped file, or the end: neighbouring ones then go in one copy. Each
// keeps its bar position and the slot state after it, so that a failure
// shows what a slot-by-slot copy shows: the bar at the last slot copied
// whole, the state of the slot being copied.
class WaitingRanges {
 public:
  struct Slot {
    WorkingFolder::Range range;
    int k = 0;
    std::int64_t p = 0;  // the bar's position once the slot is written
    typ1 entry;
    bool seen = false;
  };

  // `at`: where the slot's bytes go in the new archive.
  void add(Slot slot, std::int64_t at) {
    if (slots_.empty()) at_ = at;
    slots_.push_back(std::move(slot));
  }

  void copy(File& from, File& to, Progress& progress, std::vector<std::uint8_t>& buffer) {
    if (slots_.empty()) return;
    if (to.position() != at_) to.seek(at_);
    std::size_t shown = 0;
    const auto show_until = [&](std::size_t end) {
      for (; shown < end; ++shown) {
        if (slots_[shown].k > 0) progress.set_progress_position(static_cast<int>(slots_[shown].p));
      }
    };
    std::int64_t done = 0;
    try {
      for (std::size_t i = 0; i < slots_.size();) {
        // A run of slots whose bytes follow on in the old archive; empty ones join any run.
        std::int64_t start = -1;
        std::int64_t length = 0;
        std::size_t j = i;
        for (; j < slots_.size(); ++j) {
          const WorkingFolder::Range& r = slots_[j].range;
          if (r.length <= 0) continue;
          if (start < 0) {
            start = r.start;
          } else if (r.start != start + length) {
            break;
          }
          length += r.length;
        }
        if (length > 0) {
          const std::int64_t by_system = copy_by_system(from, to, start, length);
          done += by_system;
          // The rest (another file system, past the old archive's end) slot
          // by slot, so that a write cut short falls in the slot it belongs to.
          std::int64_t at = start;
          for (std::size_t k = i; k < j; ++k) {
            const std::int64_t slot_end = at + std::max<std::int64_t>(0, slots_[k].range.length);
            const std::int64_t from_here = std::max(at, start + by_system);
            if (from_here < slot_end) {
              copy_through_buffer(from, to, from_here, slot_end - from_here, buffer);
              done += slot_end - from_here;
            }
            at = slot_end;
          }
        }
        show_until(j);
        i = j;
      }
    } catch (...) {
      std::int64_t end = 0;
      std::size_t failed = 0;
      for (; failed < slots_.size(); ++failed) {
        end += std::max<std::int64_t>(0, slots_[failed].range.length);
        if (end > done) break;
      }
      failed = std::min(failed, slots_.size() - 1);
      show_until(failed);
      CurrentEntry = slots_[failed].entry;
      FullOffsetSeen = slots_[failed].seen;
      throw;
    }
    slots_.clear();
  }

 private:
  std::vector<Slot> slots_;
  std::int64_t at_ = 0;
};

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

}  // namespace

void RebuildArchive(files::FileSystem& fs, OldArchive& old, WorkingFolder& work, Progress& progress) {
  // A read-only or locked archive must fail here, before any work, as it
  // would when the archive is opened for writing in place. The run's handle
  // stays open until the new archive is about to replace it: every entry
  // of the old one is read through it.
  old.open(true);
  files::PendingFile pending(fs, old.path());
  File& archive = pending.file();
  const std::string& dataDir = work.path();

  // star.cze, as far as the walk reads it; its size decides where the walk ends.
  std::vector<std::uint8_t> cze;
  std::int64_t cze_size = 0;
  // The header is assembled here and written once, after the entries; what
  // is never set stays out of the file, as in a slot-by-slot write.
  std::vector<std::uint8_t> header(kDataStart - 1, 0);
  std::int64_t header_end = 1;
  if (const std::vector<std::uint8_t>* saved = work.header()) {
    cze_size = static_cast<std::int64_t>(saved->size());
    cze.assign(saved->begin(), saved->begin() + std::min<std::int64_t>(cze_size, kDirectoryReach));
    progress.set_progress_max(static_cast<int>(cze_size));
    progress.set_progress_position(0);
    if (!saved->empty()) header[0] = saved->front();  // AA.tmp: the archive's first byte
  } else {
    File file = fs.open(dataDir + kHeaderFile);
    cze_size = file.size();
    progress.set_progress_max(static_cast<int>(cze_size));
    progress.set_progress_position(0);
    cze.resize(static_cast<std::size_t>(std::min(cze_size, kDirectoryReach)));
    cze.resize(file.read_some(cze.data(), cze.size()));  // a file that shrank gives what it holds
    file.close();
    File aa = fs.open(dataDir + kFirstByteFile);
    aa.read_some(header.data(), 1);
    aa.close();
  }

  std::vector<std::uint8_t> block(kCopyBlock);
  std::vector<std::uint8_t> piece;  // made at the first entry the system cannot copy
  WaitingRanges waiting;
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
    if (total > kMaxOffset) {
      waiting.copy(old.file(), archive, progress, piece);
      throw ArchiveTooLarge();
    }

    std::int64_t size = 0;
    const WorkingFolder::Range* range = work.find(CurrentEntry.Name);
    if (range != nullptr) {
      size = range->length;
      waiting.add({*range, k, p + kSlotSize, CurrentEntry, FullOffsetSeen}, kDataStart + total);
    } else {
      waiting.copy(old.file(), archive, progress, piece);
      // A shipped file the unpacking kept open (its size as it found it),
      // else the folder's own.
      File opened;
      WorkingFolder::Kept* kept = work.kept_open(CurrentEntry.Name);
      File& entry = kept != nullptr ? kept->file : (opened = fs.open(dataDir + CurrentEntry.Name));
      // The entries go back to back: only the first finds the archive elsewhere.
      if (archive.position() != kDataStart + total) archive.seek(kDataStart + total);
      size = kept != nullptr ? kept->size : entry.size();
      copy_file(entry, size, archive, block);
      if (kept == nullptr) entry.close();
    }

    slot = WriteSlotOffset(slot, static_cast<std::int32_t>(total));
    total += size;
    std::copy(slot.begin(), slot.end(), header.begin() + p);
    p += kSlotSize;
    header_end = p;
    if (range == nullptr && k > 0) progress.set_progress_position(static_cast<int>(p));
    if (at_end) break;
  }
  waiting.copy(old.file(), archive, progress, piece);
  work.close_kept();

  archive.seek(0);
  archive.write(header.data(), static_cast<std::size_t>(header_end));
  if (!fs.replaces_open_files()) old.file().close();
  pending.commit();
  // Only now are the old archive's blocks given back, after the new one is
  // safely in place: the commit need not wait for that on the disk.
  old.file() = File();
  // A star.cze of the folder's own is gone after the rebuild.
  if (work.header() == nullptr) fs.delete_file(dataDir + kHeaderFile);
  progress.set_progress_position(progress.progress_max());
}

void RebuildArchive(files::FileSystem& fs, const std::string& path, const std::string& dataDir,
                    Progress& progress) {
  OldArchive old(fs, path);
  WorkingFolder work(dataDir);
  RebuildArchive(fs, old, work, progress);
}

}  // namespace starcz
