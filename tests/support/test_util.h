// Shared helpers for the tests: temporary folders, whole-file bytes, error
// codes; other processes through child_process.h.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "archive/progress.h"
#include "archive/working_folder.h"
#include "files/files.h"
#include "support/child_process.h"

namespace starcz::test {

namespace fs = std::filesystem;

// A fresh folder under the system's temp folder, removed with its content.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  // The folder as a string with one trailing "/".
  std::string dir() const { return path_.string() + "/"; }

 private:
  fs::path path_;
};

std::string read_bytes(const fs::path& file);
// Files by path, with their bytes: a folder as a test saw it.
using Snapshot = std::map<std::string, std::string>;
// The paths where two snapshots differ ("-path" for one missing from got).
std::string differences(const Snapshot& got, const Snapshot& want);
void write_bytes(const fs::path& file, const std::string& bytes);
// The entries a working folder holds, by the names their slots give them,
// each with the bytes it stands for (the archive's, zeros past its end):
// what the unpacking into a folder would have written.
Snapshot held_entries(const WorkingFolder& work, const std::string& archive);
// Unpacks the archive at a path into a working folder of dataDir, as a run
// does, and gives held_entries of it. With `code`, an EInOutError is caught
// and its code given there (0 when none), the entries held before it kept.
Snapshot unpacked(files::FileSystem& fs, const std::string& archive, const std::string& dataDir,
                  Progress& progress, int* code = nullptr);
// Bytes that differ from place to place, so that a piece copied to the wrong
// offset shows.
std::string pattern(std::size_t size, unsigned seed = 1);

// The first line of a text, with its line end: an error's own text, before
// the Czech lines on what to do.
inline std::string first_line(const std::string& text) {
  const std::size_t end = text.find('\n');
  return end == std::string::npos ? text : text.substr(0, end + 1);
}

// Runs an action that should fail with EInOutError and returns its code
// (0 when it did not fail), checking that the text belongs to the code.
int code_of(const std::function<void()>& action);

// Clears or sets the owner-write bit.
void set_read_only(const fs::path& file, bool read_only);

// A progress bar that remembers every value it is given.
class RecordingProgress : public Progress {
 public:
  void set_progress_max(int max) override {
    maxima.push_back(max);
    max_ = max;
  }
  int progress_max() const override { return max_; }
  void set_progress_position(int position) override { positions.push_back(position); }

  std::vector<int> maxima;
  std::vector<int> positions;

 private:
  int max_ = 100;
};

}  // namespace starcz::test
