// Temporary folders, whole-file bytes and error codes for the tests.
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "archive/unpack.h"
#include "files/errors.h"

namespace starcz::test {

// Gives tests real folders and files to work on, and turns what a run leaves into values that can
// be compared. The unpacking path runs through unpacked: it takes a copy of the archive's bytes,
// unpacks into a WorkingFolder, and held_entries pairs the entries with those bytes as a Snapshot.
// Differences then sets such a Snapshot against the wanted one. TempDir owns its folder from
// construction to destruction, so paths below it are good only while the object lives.
TempDir::TempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = fs::temp_directory_path() / ("star-cz-test-" + std::to_string(rd()));
    // False means the name is already taken, so another number is drawn; other failures throw at
    // once.
    if (fs::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
  // A destructor must not throw, so each call here reports into ec, which nobody reads. Rights are
  // added to a folder before increment steps into it.
  std::error_code ec;
  // Read-only files and folders left by a test must not stop the clean-up.
  for (auto it = fs::recursive_directory_iterator(path_, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + file.string());
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string pattern(std::size_t size, unsigned seed) {
  std::string s(size, '\0');
  // The i / 251 term breaks the 256-byte period of i * 7: with seed 1, byte 0 is 13 and byte 256
  // is 14.
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + seed * 13 + i / 251) % 256);
  return s;
}

int code_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const EInOutError& e) {
    // An exception of another type passes through to the test.
    EXPECT_EQ(std::string(e.what()), io_error_text(e.code()));
    return e.code();
  }
  return 0;
}

void set_read_only(const fs::path& file, bool read_only) {
  // Touches all three write bits and leaves the read and execute bits alone.
  fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  read_only ? fs::perm_options::remove : fs::perm_options::add);
}

std::string differences(const Snapshot& got, const Snapshot& want) {
  std::string out;
  for (const auto& [path, bytes] : got) {
    const auto it = want.find(path);
    // Extra and changed paths look the same here; an empty result means the snapshots are equal.
    if (it == want.end() || it->second != bytes) out += " " + path;
  }
  for (const auto& [path, bytes] : want) {
    if (got.count(path) == 0) out += " -" + path;
  }
  return out;
}

Snapshot held_entries(const WorkingFolder& work, const std::string& archive) {
  Snapshot held;
  for (const auto& [folded, entry] : work.entries()) {
    std::string bytes(static_cast<std::size_t>(entry.range.length), '\0');
    const auto start = static_cast<std::size_t>(entry.range.start);
    if (start < archive.size()) {
      // Cuts the copy at the archive's end: with 10 bytes, start 8 and length 5, two bytes are
      // copied and three stay zero.
      const std::size_t n = std::min(bytes.size(), archive.size() - start);
      bytes.replace(0, n, archive, start, n);
    }
    held[entry.name] = std::move(bytes);
  }
  return held;
}

Snapshot unpacked(files::FileSystem& fs, const std::string& archive, const std::string& dataDir,
                  Progress& progress, int* code) {
  // Read before the run opens it: Windows lets no reader share a writer's file.
  std::string bytes;
  if (fs.file_exists(archive)) {
    files::File file = fs.open_text(archive);
    bytes.resize(static_cast<std::size_t>(file.size()));
    file.read(bytes.data(), bytes.size());
  }
  OldArchive old(fs, archive);
  WorkingFolder work(dataDir);
  if (code != nullptr) *code = 0;
  try {
    UnpackArchive(fs, old, work, progress);
  } catch (const EInOutError& e) {
    // Without code the error goes on to the caller, and no snapshot is returned.
    if (code == nullptr) throw;
    *code = e.code();
  }
  return held_entries(work, bytes);
}

}  // namespace starcz::test
