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

constexpr std::int64_t kCopyBlock = 5000;

void copy_whole(File& from, std::int64_t size, File& to, std::vector<std::uint8_t>& buffer) {
  for (std::int64_t done = 0; done < size; done += kCopyBlock) {
    const std::size_t block = static_cast<std::size_t>(std::min(kCopyBlock, size - done));
    from.read(buffer.data(), block);
    to.write(buffer.data(), block);
  }
}

// A read-only or locked archive must fail here, before any work, as it
// would when the archive is opened for writing in place.
void check_writable(files::FileSystem& fs, const std::string& path) {
  try {
    fs.open(path).close();
  } catch (const EInOutError& e) {
    // Only a missing archive is created here; never empty one that is there.
    if (e.code() != kFileNotFound) throw;
    fs.create(path).close();
  }
}

}  // namespace

void RebuildArchive(files::FileSystem& fs, const std::string& path, const std::string& dataDir,
                    Progress& progress) {
  check_writable(fs, path);
  files::PendingFile pending(fs, path);
  File& archive = pending.file();

  File cze = fs.open(dataDir + "star.cze");
  const std::int64_t cze_size = cze.size();
  progress.set_progress_max(static_cast<int>(cze_size));
  progress.set_progress_position(0);

  // The header is assembled here and written once, after the entries; what
  // is never set stays out of the file, as in a slot-by-slot write.
  std::vector<std::uint8_t> header(kDataStart - 1, 0);
  std::int64_t header_end = 1;
  {
    File aa = fs.open(dataDir + "AA.tmp");
    aa.read_some(header.data(), 1);
    aa.close();
  }
  std::uint8_t dropped = 0;
  cze.read_some(&dropped, 1);

  std::vector<std::uint8_t> buffer(kCopyBlock);
  DirSlot slot{};
  DirSlot successor{};
  std::int64_t p = kDirectoryStart;
  std::int64_t total = 0;
  // A star.cze longer than the header still gives no more slots than the
  // directory holds: further ones would land on the data region.
  for (int k = 0; k < kSlotCount; ++k) {
    cze.seek(p);
    cze.read_some(slot.data(), slot.size());
    cze.read_some(successor.data(), successor.size());
    const bool at_end = cze.position() >= cze_size;
    ParseSlotPair(slot, successor);
    if (total > kMaxOffset) throw ArchiveTooLarge();

    File entry = fs.open(dataDir + CurrentEntry.Name);
    archive.seek(kDataStart + total);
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

  archive.seek(0);
  archive.write(header.data(), static_cast<std::size_t>(header_end));
  pending.commit();
  cze.close();
  fs.delete_file(dataDir + "star.cze");  // a star.cze that stays is removed with the working files
  progress.set_progress_position(progress.progress_max());
}

}  // namespace starcz
