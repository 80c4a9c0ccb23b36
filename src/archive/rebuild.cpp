// Writes the archive anew from the working folder into a file beside it, and
// puts it in place of the old one only once every slot is done.
#include "archive/rebuild.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "archive/slots.h"
#include "files/errors.h"
#include "files/files.h"

namespace starcz {
namespace {

using files::File;

// Entry data goes to the archive through one buffer of this size: small
// entries share a write, large ones are read in big pieces.
constexpr std::size_t kBlock = 64 * 1024;
// star.cze as far as any slot or successor reaches: byte 0, the directory,
// the successor read after the last slot.
constexpr std::int64_t kDirectoryReach = kDirectoryStart + std::int64_t{kSlotCount + 1} * kSlotSize;

// The data region, written back to back from its start.
class DataWriter {
 public:
  explicit DataWriter(File& archive) : archive_(archive), buffer_(kBlock) {}

  // Appends the whole entry file: size bytes that must all be there.
  void append(File& entry, std::int64_t size) {
    while (size > 0) {
      if (fill_ == buffer_.size()) flush();
      const std::size_t piece =
          static_cast<std::size_t>(std::min<std::int64_t>(size, buffer_.size() - fill_));
      entry.read(buffer_.data() + fill_, piece);
      fill_ += piece;
      size -= static_cast<std::int64_t>(piece);
    }
  }

  void flush() {
    if (fill_ == 0) return;
    // Only the first write finds the archive elsewhere than where the last one ended.
    if (archive_.position() != kDataStart + written_) archive_.seek(kDataStart + written_);
    archive_.write(buffer_.data(), fill_);
    written_ += static_cast<std::int64_t>(fill_);
    fill_ = 0;
  }

 private:
  File& archive_;
  std::vector<std::uint8_t> buffer_;
  std::size_t fill_ = 0;
  std::int64_t written_ = 0;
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

// A read-only or locked archive must fail here, before any work, as it
// would when the archive is opened for writing in place. The file is kept
// open until the new one has replaced it.
File open_writable(files::FileSystem& fs, const std::string& path) {
  try {
    return fs.open(path);
  } catch (const EInOutError& e) {
    // Only a missing archive is created here; never empty one that is there.
    if (e.code() != kFileNotFound) throw;
    return fs.create(path);
  }
}

}  // namespace

void RebuildArchive(files::FileSystem& fs, const std::string& path, const std::string& dataDir,
                    Progress& progress) {
  File old_archive = open_writable(fs, path);
#ifdef _WIN32
  old_archive.close();  // Windows will not replace a file held open
#endif
  files::PendingFile pending(fs, path);
  File& archive = pending.file();

  // star.cze is read once; its size decides where the walk ends.
  std::vector<std::uint8_t> cze;
  std::int64_t cze_size = 0;
  {
    File file = fs.open(dataDir + "star.cze");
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
    File aa = fs.open(dataDir + "AA.tmp");
    aa.read_some(header.data(), 1);
    aa.close();
  }

  DataWriter data(archive);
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

    File entry = fs.open(dataDir + CurrentEntry.Name);
    const std::int64_t size = entry.size();
    data.append(entry, size);
    entry.close();

    slot = WriteSlotOffset(slot, static_cast<std::int32_t>(total));
    total += size;
    std::copy(slot.begin(), slot.end(), header.begin() + p);
    p += kSlotSize;
    header_end = p;
    if (k > 0) progress.set_progress_position(static_cast<int>(p));
    if (at_end) break;
  }
  data.flush();

  archive.seek(0);
  archive.write(header.data(), static_cast<std::size_t>(header_end));
  pending.commit();
  // Only now are the old archive's blocks given back, after the new one is
  // safely in place: the commit need not wait for that on the disk.
  old_archive = File();
  fs.delete_file(dataDir + "star.cze");  // a star.cze that stays is removed with the working files
  progress.set_progress_position(progress.progress_max());
}

}  // namespace starcz
