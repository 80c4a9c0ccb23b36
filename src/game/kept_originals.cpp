// What an install keeps for a restore (kept_originals.h). The record:
//   star-cz kept originals 1
//   extra NAME none
//   extra NAME SIZE
//   SIZE bytes of the file, then LF
// (one "extra" per extra file, in the install's order).
#include "game/kept_originals.h"

#include <charconv>
#include <memory>

#include "files/errors.h"
#include "game/look.h"

namespace starcz {
namespace {

// The LF is part of the header, so "...originals 12" does not pass for it.
constexpr const char* kRecordHeader = "star-cz kept originals 1\n";
// The most that one step of the archive's copy takes, and the size of its buffer.
constexpr std::size_t kBlock = 1024 * 1024;

// Up to the next LF; false at the end.
bool next_line(const std::string& bytes, std::size_t& at, std::string_view& line) {
  if (at >= bytes.size()) return false;
  const std::size_t end = bytes.find('\n', at);
  // A last line without its LF is not taken; `at` then stays short of the end, by which
  // parse_kept_record knows a record that was cut off.
  if (end == std::string::npos) return false;
  line = std::string_view(bytes).substr(at, end - at);
  at = end + 1;
  return true;
}

}  // namespace

std::optional<files::File> open_if_there(files::FileSystem& fs, const std::string& path) {
  try {
    return fs.open_text(path);
  } catch (const EInOutError& e) {
    // Only a missing file is an answer; any other error, such as a refused access, must not pass
    // for "not there", or the record would say "none" of a file that exists.
    if (e.code() == kFileNotFound) return std::nullopt;
    throw;
  }
}

std::string read_whole(files::File& file) {
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(file.size()));
  // The handle may have been read before and stand anywhere.
  file.seek(0);
  file.read(bytes.data(), bytes.size());
  return bytes;
}

std::optional<std::string> read_if_there(files::FileSystem& fs, const std::string& path) {
  std::optional<files::File> file = open_if_there(fs, path);
  if (!file) return std::nullopt;
  std::string bytes = read_whole(*file);
  file->close();
  return bytes;
}

// The bytes go in as they are, since the size before them tells where they end: a file "abc"
// becomes "extra NAME 3", LF, "abc", LF. An empty file has size 0, which is not the same as
// "none".
std::string format_kept_record(const std::vector<KeptExtra>& extras) {
  std::string out = kRecordHeader;
  for (const KeptExtra& e : extras) {
    out += "extra " + e.name + " ";
    if (!e.bytes) {
      out += "none\n";
      continue;
    }
    out += std::to_string(e.bytes->size()) + "\n";
    out += *e.bytes;
    out += "\n";
  }
  return out;
}

// All or nothing: one malformed entry gives nullopt, never a part of the list. A header with no
// entries is a valid, empty record.
std::optional<std::vector<KeptExtra>> parse_kept_record(const std::string& bytes) {
  if (bytes.rfind(kRecordHeader, 0) != 0) return std::nullopt;
  std::vector<KeptExtra> extras;
  std::size_t at = std::char_traits<char>::length(kRecordHeader);
  std::string_view line;
  while (next_line(bytes, at, line)) {
    if (line.rfind("extra ", 0) != 0) return std::nullopt;
    line.remove_prefix(6);
    // The last blank parts name and size, so a name may hold blanks itself: "extra my file.txt 12"
    // gives "my file.txt" and "12".
    const std::size_t blank = line.rfind(' ');
    if (blank == std::string_view::npos || blank == 0) return std::nullopt;
    KeptExtra e{std::string(line.substr(0, blank)), std::nullopt};
    const std::string_view size = line.substr(blank + 1);
    if (size != "none") {
      std::size_t n = 0;
      const auto [end, ec] = std::from_chars(size.data(), size.data() + size.size(), n);
      // The number must fill the whole word: "12x", an empty word, a minus sign and an overflow
      // all fail.
      if (ec != std::errc() || end != size.data() + size.size()) return std::nullopt;
      // Subtracts rather than adds, so that a huge n cannot wrap round. With 5 bytes left, n may
      // be 4 at most, as the fifth must be the LF.
      if (n > bytes.size() - at || bytes.size() - at - n < 1 || bytes[at + n] != '\n') return std::nullopt;
      e.bytes = bytes.substr(at, n);
      at += n + 1;
    }
    extras.push_back(std::move(e));
  }
  // Bytes are left over when the last line lacks its LF.
  if (at != bytes.size()) return std::nullopt;
  return extras;
}

std::optional<std::vector<KeptExtra>> read_kept_record(files::FileSystem& fs, const std::string& gameDir) {
  const std::optional<std::string> bytes = read_if_there(fs, gameDir + kKeptRecordName);
  if (!bytes) return std::nullopt;
  return parse_kept_record(*bytes);
}

void write_whole(files::FileSystem& fs, const std::string& path, const std::string& bytes) {
  files::PendingFile pending(fs, path);
  pending.file().write(bytes.data(), bytes.size());
  // Last, so that a write that throws never reaches the commit.
  pending.commit();
}

void keep_archive(files::FileSystem& fs, files::File& archive, const std::string& keptPath,
                  const Fingerprint& original) {
  // A kept copy that already matches the original is left alone, which spares the copying when an
  // install is repeated.
  if (file_is(fs, keptPath, original)) return;
  files::PendingFile pending(fs, keptPath);
  files::File& kept = pending.file();
  const std::int64_t size = archive.size();
  std::unique_ptr<unsigned char[]> buffer;
  for (std::int64_t done = 0; done < size;) {
    const auto count = static_cast<std::size_t>(std::min<std::int64_t>(size - done, kBlock));
    // The system's copy where it has one, a buffer's elsewhere.
    std::size_t n = kept.copy_some_from(archive, done, count);
    if (n == 0) {
      if (!buffer) buffer = std::make_unique_for_overwrite<unsigned char[]>(kBlock);
      n = archive.read_some_at(buffer.get(), count, done);
      // The archive ended before the size taken at the start; the throw leaves the short copy
      // uncommitted.
      if (n == 0) throw EInOutError(kReadBeyondEnd, archive.path());
      kept.write(buffer.get(), n);
    }
    done += static_cast<std::int64_t>(n);
  }
  pending.commit();
}

void keep_extras(files::FileSystem& fs, const std::string& gameDir, const std::vector<std::string>& names) {
  // A readable record stays as it is: after a first install the extras in the game folder may be
  // the installed ones, and keeping those would lose the originals.
  if (read_kept_record(fs, gameDir)) return;
  std::vector<KeptExtra> extras;
  extras.reserve(names.size());
  for (const std::string& name : names)
    extras.push_back({name, read_if_there(fs, fs.listed_path(gameDir + name))});
  write_whole(fs, gameDir + kKeptRecordName, format_kept_record(extras));
}

std::int64_t bytes_to_keep(files::FileSystem& fs, const std::string& gameDir,
                           const std::vector<std::string>& extras, std::optional<std::int64_t> archive) {
  // No value for the archive adds nothing to the sum.
  std::int64_t bytes = archive.value_or(0);
  if (fs.file_exists(gameDir + kKeptRecordName)) return bytes;
  bytes += 4096;  // the record's lines
  // A missing extra counts as 0 bytes, as the record holds only a "none" line for it.
  for (const std::string& name : extras) bytes += fs.file_size(fs.listed_path(gameDir + name)).value_or(0);
  return bytes;
}

}  // namespace starcz
