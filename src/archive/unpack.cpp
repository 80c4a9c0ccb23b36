// Takes the game archive apart: the header into AA.tmp and star.cze, every
// entry into a file of its slot's name unless one already stands there.
#include "archive/unpack.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "archive/slots.h"
#include "files/errors.h"
#include "files/files.h"

namespace starcz {
namespace {

using files::File;

constexpr std::size_t kCopyPiece = 100000;
constexpr std::int64_t kMaxJournal = 4096;  // more than the longest record

// A slot name must stay a file inside the working folder: a separator or a
// drive/stream colon would reach somewhere else.
bool is_safe_name(const std::string& name) {
  // "." and ".." (a dropped first byte lets a name begin with a dot) are the
  // working folder itself and the one above it.
  return name.find_first_of("\\/:") == std::string::npos && name != "." && name != "..";
}

// Names the entry file being written, so that a run killed half-way never
// leaves a cut-short entry that the next run would keep like a translated
// file. Hidden, so the cleaning never lists it; gone when the unpacking ends.
class EntryJournal {
 public:
  explicit EntryJournal(const std::string& dataDir) : path_(dataDir + ".unpacking") {
    // An earlier run stopped while writing the last file named here: it is not whole.
    if (files::file_exists(path_)) {
      File old = File::open(path_);
      std::string records(static_cast<std::size_t>(std::min<std::int64_t>(old.size(), kMaxJournal)), '\0');
      old.seek(old.size() - static_cast<std::int64_t>(records.size()));
      old.read_some(records.data(), records.size());
      old.close();
      if (!records.empty() && records.back() == '\0') records.pop_back();
      const std::string name = records.substr(records.rfind('\0') + 1);  // npos + 1 is 0
      if (!name.empty() && is_safe_name(name)) files::delete_file(dataDir + name);
    }
    file_ = File::create(path_);
  }
  ~EntryJournal() {
    { File closing = std::move(file_); }  // closed before the delete, as Windows needs
    files::delete_file(path_);
  }
  EntryJournal(const EntryJournal&) = delete;
  EntryJournal& operator=(const EntryJournal&) = delete;

  // One record per file: the name and a zero; the last one is the file in work.
  void writing(const std::string& name) { file_.write(name.c_str(), name.size() + 1); }

 private:
  std::string path_;
  File file_;
};

constexpr int kHeaderRead = kDataStart - 1;  // the archive's bytes 1 to 24841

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

void unpack_entry(File& archive, const std::string& dataDir, EntryJournal& journal,
                  std::vector<std::uint8_t>& buffer) {
  const std::string& name = CurrentEntry.Name;
  if (!is_safe_name(name)) throw EInOutError(kInvalidFilename);
  const std::string path = dataDir + name;
  if (files::file_exists(path)) {
    // A file already present (a translated one) is kept; it must still open.
    File::open(path).close();
    return;
  }
  journal.writing(name);
  File target = File::create(path);
  try {
    const std::int64_t length = std::int64_t{CurrentEntry.NextOffset} - CurrentEntry.Offset;
    if (length > 0)
      copy_entry(archive, target, kDataStart + std::int64_t{CurrentEntry.Offset}, length, buffer);
    target.close();
  } catch (...) {
    { File closing = std::move(target); }  // closed before the delete, as Windows needs
    files::delete_file(path);
    throw;
  }
}

void save_header(File& archive, const std::string& dataDir) {
  std::uint8_t lead = 0;
  archive.read_some(&lead, 1);

  File aa = File::create(dataDir + "AA.tmp");
  aa.write(&lead, 1);
  aa.close();

  File cze = File::create(dataDir + "star.cze");
  std::vector<std::uint8_t> header(kHeaderRead, 0);  // a short archive leaves zeros
  archive.read_some(header.data(), header.size());
  const std::uint8_t closing = 0;
  cze.write(&lead, 1);
  cze.write(header.data(), header.size() - 1);  // the archive's byte 24841 is not kept
  cze.write(&closing, 1);
  cze.close();
}

}  // namespace

void UnpackArchive(const std::string& archivePath, const std::string& dataDir, Progress& progress) {
  if (!files::file_exists(archivePath)) return;
  File archive = File::open(archivePath);
  save_header(archive, dataDir);

  File cze = File::open(dataDir + "star.cze");
  cze.seek(kDirectoryStart);
  DirSlot current{};
  DirSlot successor{};
  cze.read_some(current.data(), current.size());
  cze.read_some(successor.data(), successor.size());

  EntryJournal journal(dataDir);
  std::vector<std::uint8_t> buffer(kCopyPiece);
  bool first_entry = true;
  for (int k = 0; k < kSlotCount; ++k) {
    if (ParseSlotPair(current, successor)) {
      unpack_entry(archive, dataDir, journal, buffer);
      if (first_entry) progress.set_progress_max(kDataStart);
      first_entry = false;
      progress.set_progress_position(kDirectoryStart + kSlotSize * (k + 1));
    }
    if (k + 1 < kSlotCount) {
      // The last slot's successor gets only star.cze's closing zero byte; the
      // rest of the buffer keeps the last slot's bytes.
      current = successor;
      cze.read_some(successor.data(), successor.size());
    }
  }
  archive.close();
  cze.close();
}

}  // namespace starcz
