// The one layer over the operating system's file services. Every failure of a
// File operation throws EInOutError; the yes/no helpers below never throw.
// Paths are byte strings (UTF-8 where they are text); "\" separates like "/".
// Each backend (files_posix.cpp, files_win32.cpp) implements this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/errors.h"

namespace starcz::files {

class File {
 public:
  // An existing file, for reading and writing, shared for reading and writing.
  static File open(const std::string& path);
  // A new file, or an existing one emptied; for reading and writing.
  static File create(const std::string& path);
  // An existing text file, for reading only, shared for reading only.
  static File open_text(const std::string& path);

  File() = default;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();  // closes quietly; call close() to see a failure

  // Full forms: a short read fails with 100, a short write with 101.
  void read(void* buffer, std::size_t count);
  void write(const void* buffer, std::size_t count);
  // Counted forms: a short transfer is no error; what a short read did not
  // fill keeps its earlier content.
  std::size_t read_some(void* buffer, std::size_t count);
  std::size_t write_some(const void* buffer, std::size_t count);

  // Beyond the end is allowed; before the start fails with the system's code.
  void seek(std::int64_t position);
  std::int64_t position() const { return position_; }
  std::int64_t size();
  bool eof();
  // Pushes written data to the disk (before an atomic replace).
  void flush();
  // From now on, data written is sent on to the disk as it comes, so that a
  // later flush() has little left to wait for. A hint: it never fails.
  void start_writeback() { unsent_ = 0; }
  void close();

  bool is_open() const;
  const std::string& path() const { return path_; }

 private:
  File(std::intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  void close_quietly() noexcept;

  std::intptr_t handle_ = -1;  // fd on POSIX, HANDLE on Windows
  std::string path_;           // as resolved on the disk
  std::int64_t position_ = 0;
  std::int64_t unsent_ = -1;  // bytes written since the last writeback; -1: no writeback
};

// A file exists (a folder does not count).
bool file_exists(const std::string& path);
// Deletes a file; false when it could not (read-only, held open, missing).
bool delete_file(const std::string& path);
// Copies a file, replacing an existing target; false on any failure.
bool copy_file(const std::string& from, const std::string& to);
// Names of the plain files in a folder, sorted by name: regular files only,
// no folders, links or hidden files. Fails with EInOutError when the folder
// cannot be opened.
std::vector<std::string> list_plain_files(const std::string& folder);
// Moves a finished file over the target in one step that survives a crash:
// afterwards the target is either the old file or the new one, whole.
// Fails with EInOutError; on failure the target is unchanged.
void replace_file(const std::string& from, const std::string& to);

// The full path of the running program, as resolved by the system.
std::string program_path();
// The separator the system's own paths use ("/" or "\").
char native_separator();

// A file written under a temporary name beside its target that becomes the
// target only on commit(); if commit() is never reached, the temporary file
// is removed, so the target is never seen half written.
class PendingFile {
 public:
  explicit PendingFile(const std::string& target);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  File& file() { return file_; }
  const std::string& temp_path() const { return temp_path_; }
  // Flushes, closes and replaces the target.
  void commit();

 private:
  std::string target_;
  std::string temp_path_;
  File file_;
  bool committed_ = false;
};

}  // namespace starcz::files
