// Takes the game archive apart: the header into AA.tmp and star.cze, every
// entry into a file of its slot's name unless one already stands there.
#include "archive/unpack.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "archive/directory.h"
#include "archive/entry_name.h"
#include "archive/slots.h"
#include "files/errors.h"
#include "files/files.h"

namespace starcz {
namespace {

using files::File;

constexpr std::size_t kCopyPiece = 100000;
void copy_entry(File& archive, File& target, std::int64_t start, std::int64_t length,
                std::vector<std::uint8_t>& buffer) {
  archive.seek(start);
  while (length > 0) {
    const std::size_t piece = static_cast<std::size_t>(std::min<std::int64_t>(length, kCopyPiece));
    const std::size_t got = archive.read_some(buffer.data(), piece);
    // An entry running past the archive's end is written with zeros, never
    // with what an earlier piece left in the buffer.
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(got),
              buffer.begin() + static_cast<std::ptrdiff_t>(piece), 0);
    target.write(buffer.data(), piece);
    length -= static_cast<std::int64_t>(piece);
  }
}

// The entry grows under a hidden name and gets its own only when whole, so
// that a run stopped half-way never leaves a cut-short entry that the next
// run would keep like a translated file.
void unpack_entry(files::FileSystem& fs, File& archive, const std::string& dataDir, RunRecord& record,
                  std::vector<std::uint8_t>& buffer) {
  const std::string& name = CurrentEntry.Name;
  if (!is_entry_name(name)) throw EInOutError(kInvalidFilename);
  const std::string path = dataDir + name;
  if (fs.file_exists(path)) {
    // A file already present (a translated one) is kept; it must still open.
    fs.open(path).close();
    return;
  }
  const std::string in_work = record.entry_in_work();
  File target = fs.create_unnamed(in_work);
  try {
    const std::int64_t length = std::int64_t{CurrentEntry.NextOffset} - CurrentEntry.Offset;
    if (length > 0)
      copy_entry(archive, target, kDataStart + std::int64_t{CurrentEntry.Offset}, length, buffer);
    // Recorded before it is named: a run stopped in between leaves a record
    // of a file that is not there, never a file that is not recorded. A file
    // of that name that came meanwhile is kept, never replaced.
    fs.publish(target, in_work, path, [&](const files::FileIdentity& id) { record.created(name, id); });
  } catch (...) {
    { File closing = std::move(target); }  // closed before the delete, as Windows needs
    fs.delete_file(in_work);
    throw;
  }
}

void save_header(files::FileSystem& fs, const std::vector<std::uint8_t>& header, const std::string& dataDir) {
  File aa = fs.create(dataDir + "AA.tmp");
  aa.write(header.data(), 1);
  aa.close();

  File cze = fs.create(dataDir + "star.cze");
  cze.write(header.data(), header.size());
  cze.close();
}

}  // namespace

void UnpackArchive(files::FileSystem& fs, const std::string& archivePath, const std::string& dataDir,
                   Progress& progress, RunRecord& record) {
  if (!fs.file_exists(archivePath)) return;
  File archive = fs.open(archivePath);
  // The archive is opened before anything is made in the working folder.
  record.begin();
  const std::vector<std::uint8_t> header = read_directory_header(archive);
  save_header(fs, header, dataDir);

  std::vector<std::uint8_t> buffer(kCopyPiece);
  bool first_entry = true;
  walk_directory(header, [&](const DirectoryEntry& e) {
    if (e.placeholder) return;
    unpack_entry(fs, archive, dataDir, record, buffer);
    if (first_entry) progress.set_progress_max(kDataStart);
    first_entry = false;
    progress.set_progress_position(kDirectoryStart + kSlotSize * (e.slot + 1));
  });
  archive.close();
}

void UnpackArchive(files::FileSystem& fs, const std::string& archivePath, const std::string& dataDir,
                   Progress& progress) {
  RunRecord record(fs, dataDir);
  UnpackArchive(fs, archivePath, dataDir, progress, record);
}

}  // namespace starcz
