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
constexpr std::int64_t kMaxJournal = 4096;  // more than the longest record

// Names the entry file being written, so that a run killed half-way never
// leaves a cut-short entry that the next run would keep like a translated
// file. Hidden, so the cleaning never lists it; gone when the unpacking ends.
class EntryJournal {
 public:
  EntryJournal(files::FileSystem& fs, const std::string& dataDir) : fs_(fs), path_(dataDir + ".unpacking") {
    // An earlier run stopped while writing the last file named here: it is not whole.
    if (fs_.file_exists(path_)) {
      File old = fs_.open(path_);
      std::string records(static_cast<std::size_t>(std::min<std::int64_t>(old.size(), kMaxJournal)), '\0');
      old.seek(old.size() - static_cast<std::int64_t>(records.size()));
      old.read_some(records.data(), records.size());
      old.close();
      if (!records.empty() && records.back() == '\0') records.pop_back();
      const std::string name = records.substr(records.rfind('\0') + 1);  // npos + 1 is 0
      if (!name.empty() && is_entry_name(name)) fs_.delete_file(dataDir + name);
    }
    file_ = fs_.create(path_);
  }
  ~EntryJournal() {
    { File closing = std::move(file_); }  // closed before the delete, as Windows needs
    fs_.delete_file(path_);
  }
  EntryJournal(const EntryJournal&) = delete;
  EntryJournal& operator=(const EntryJournal&) = delete;

  // One record per file: the name and a zero; the last one is the file in work.
  void writing(const std::string& name) { file_.write(name.c_str(), name.size() + 1); }

 private:
  files::FileSystem& fs_;
  std::string path_;
  File file_;
};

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

void unpack_entry(files::FileSystem& fs, File& archive, const std::string& dataDir, EntryJournal& journal,
                  std::vector<std::uint8_t>& buffer) {
  const std::string& name = CurrentEntry.Name;
  if (!is_entry_name(name)) throw EInOutError(kInvalidFilename);
  const std::string path = dataDir + name;
  if (fs.file_exists(path)) {
    // A file already present (a translated one) is kept; it must still open.
    fs.open(path).close();
    return;
  }
  journal.writing(name);
  File target = fs.create(path);
  try {
    const std::int64_t length = std::int64_t{CurrentEntry.NextOffset} - CurrentEntry.Offset;
    if (length > 0)
      copy_entry(archive, target, kDataStart + std::int64_t{CurrentEntry.Offset}, length, buffer);
    target.close();
  } catch (...) {
    { File closing = std::move(target); }  // closed before the delete, as Windows needs
    fs.delete_file(path);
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
                   Progress& progress) {
  if (!fs.file_exists(archivePath)) return;
  File archive = fs.open(archivePath);
  const std::vector<std::uint8_t> header = read_directory_header(archive);
  save_header(fs, header, dataDir);

  EntryJournal journal(fs, dataDir);
  std::vector<std::uint8_t> buffer(kCopyPiece);
  bool first_entry = true;
  walk_directory(header, [&](const DirectoryEntry& e) {
    if (e.placeholder) return;
    unpack_entry(fs, archive, dataDir, journal, buffer);
    if (first_entry) progress.set_progress_max(kDataStart);
    first_entry = false;
    progress.set_progress_position(kDirectoryStart + kSlotSize * (e.slot + 1));
  });
  archive.close();
}

}  // namespace starcz
