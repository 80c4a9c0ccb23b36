// The one seam between the installer and the files it works on. Everything
// above it names files by path and works through a FileSystem: the system's
// own (POSIX or Win32), one held in memory, or a fault-injecting wrapper.
// Every failure of a File operation throws EInOutError; the yes/no
// operations never throw. Paths are byte strings (UTF-8 where they are
// text); "\" separates like "/".
// Threads: in a folder where writes_side_by_side() holds, several threads may
// call the operations at once on different files, and read one File side by
// side through read_some_at (the look at the game hashes the archive's
// pieces so, on all cores); any other File is
// used by one thread at a time. Elsewhere one thread calls at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/byte_source.h"
#include "files/errors.h"

namespace starcz::files {

// What a backend gives for an open file. Position is kept by File.
class FileHandle {
 public:
  virtual ~FileHandle() = default;  // closes quietly
  virtual std::size_t read_some(void* buffer, std::size_t count) = 0;
  virtual std::size_t write_some(const void* buffer, std::size_t count) = 0;
  // Up to count bytes from `offset` on, leaving the position as it was;
  // fewer only at the end. Several threads may read so side by side.
  virtual std::size_t read_at(void* buffer, std::size_t count, std::int64_t offset) = 0;
  // Up to count bytes of `from` (from `offset` on) written here by the
  // system itself, without passing through a buffer of ours; fewer at the
  // end of `from` or where the system stopped, 0 where it cannot copy so
  // (another kind of handle, another file system): then a buffer must. Never
  // fails: what went wrong, a buffered copy meets again and reports.
  virtual std::size_t copy_from(FileHandle&, std::int64_t, std::size_t) { return 0; }
  // Returns the new position; before the start fails with the system's code.
  virtual std::int64_t seek(std::int64_t position) = 0;
  virtual std::int64_t size() = 0;
  virtual void flush() = 0;
  virtual void start_writeback() {}
  virtual void read_ahead() {}
  virtual void close() = 0;
};

// What tells one file from another and from an earlier state of itself:
// a file rewritten, replaced or touched since has another identity.
struct FileIdentity {
  std::int64_t size = 0;
  std::int64_t modified = 0;  // modification time, in the system's finest unit
  std::uint64_t id = 0;       // the file's number on its volume (inode, file index)
  bool operator==(const FileIdentity&) const = default;
};

// A subfolder as its folder lists it.
struct Subfolder {
  std::string name;
  bool hidden = false;  // the system's hidden attribute (Windows); POSIX has none
  bool operator==(const Subfolder&) const = default;
};

// An exclusive hold on a file of its own, such as a lock file: it ends,
// and the file goes, when the holder is destroyed or its process ends.
class Hold {
 public:
  virtual ~Hold() = default;
};

class File final : public ByteSource {
 public:
  File() = default;
  File(std::unique_ptr<FileHandle> handle, std::string path)
      : handle_(std::move(handle)), path_(std::move(path)) {}
  File(File&&) noexcept = default;
  File& operator=(File&&) noexcept = default;
  ~File() = default;  // closes quietly; call close() to see a failure

  // Full forms: a short read fails with 100, a short write with 101.
  void read(void* buffer, std::size_t count);
  void write(const void* buffer, std::size_t count);
  // Counted forms: a short transfer is no error; what a short read did not
  // fill keeps its earlier content.
  std::size_t read_some(void* buffer, std::size_t count) override;
  std::size_t write_some(const void* buffer, std::size_t count);
  // Counted, from `offset` on, and position() stays: the one way several
  // threads read one open file side by side.
  std::size_t read_some_at(void* buffer, std::size_t count, std::int64_t offset) {
    return handle_->read_at(buffer, count, offset);
  }
  // Counted, as FileHandle::copy_from: up to count bytes of `from` (read
  // from `offset` on, side by side like read_some_at) written here by the
  // system; 0 where only a buffer can copy them.
  std::size_t copy_some_from(File& from, std::int64_t offset, std::size_t count);

  // Beyond the end is allowed; before the start fails with the system's code.
  void seek(std::int64_t position);
  std::int64_t position() const { return position_; }
  std::int64_t size();
  bool eof();
  // Pushes written data to the disk (before an atomic replace).
  void flush();
  // From now on, data written is sent on to the disk as it comes, so that a
  // later flush() has little left to wait for. A hint: it never fails.
  void start_writeback();
  // The file will be read soon: the system may start reading it now, while
  // other work goes on. A hint: it never fails.
  void read_ahead();
  void close();

  bool is_open() const { return handle_ != nullptr; }
  const std::string& path() const { return path_; }

 private:
  std::unique_ptr<FileHandle> handle_;
  std::string path_;  // as resolved by the file system
  std::int64_t position_ = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // An existing file, for reading and writing, shared for reading and writing.
  virtual File open(const std::string& path) = 0;
  // A new file, or an existing one emptied; for reading and writing.
  virtual File create(const std::string& path) = 0;
  // An existing text file, for reading only, shared for reading only.
  virtual File open_text(const std::string& path) = 0;

  // A file exists (a folder does not count).
  virtual bool file_exists(const std::string& path) = 0;
  // Deletes a file; false when it could not (read-only, held open, missing).
  virtual bool delete_file(const std::string& path) = 0;
  // Copies a file, replacing an existing target, which keeps its name as
  // replace_file keeps it; false on any failure.
  virtual bool copy_file(const std::string& from, const std::string& to) = 0;
  // Moves a finished file over the target in one step that survives a
  // crash: afterwards the target is either the old file or the new one,
  // whole, with the old one's permissions (and owner, attributes) where the
  // system lets us set them, under the name its folder lists (POSIX: unless
  // this process has it open under another spelling of that name, which
  // FUSE does not survive a rename over: then under that one). Fails with
  // EInOutError; on failure the target is unchanged.
  virtual void replace_file(const std::string& from, const std::string& to) = 0;
  // Gives the file `from` the new name `to` unless a file of that name is
  // there (then false, and nothing changed); not flushed to the disk.
  virtual bool rename_new(const std::string& from, const std::string& to) = 0;
  // The identity of a file; fails with EInOutError (2 when it is missing).
  virtual FileIdentity identity(const std::string& path) = 0;
  // The size of the file at path; nullopt when there is none (a folder is
  // none). file_exists and identity in one look where the system has it.
  virtual std::optional<std::int64_t> file_size(const std::string& path);

  // A new file, or an existing one emptied, held exclusively while it is
  // open: when another holder (of any process) has it, this fails with 32
  // before anything of it changed. It can still be replaced while open.
  virtual File create_held(const std::string& path) = 0;
  // Takes the lock file at path: fails with 32 while another holder has it.
  virtual std::unique_ptr<Hold> hold(const std::string& path) = 0;
  // The file a symbolic link leads to, followed to the end; the path itself
  // when it is no link (or is missing).
  virtual std::string follow_links(const std::string& path) = 0;
  // The path with each name that exists spelt as its folder lists it: the
  // name itself when listed so, else its first case variant in byte order
  // (the system's own rule on Windows). From a name that is missing, or a
  // folder that cannot be listed, on, the path keeps the given spelling;
  // separators stay as given. Never throws. On a case-blind disk the exact
  // look-up finds a file under any spelling, and a file renamed over takes
  // the spelling used, so callers name the game's files by this one.
  virtual std::string listed_path(const std::string& path) = 0;

  // Names of the plain files in a folder, sorted by byte order: regular
  // files only, no folders, links or hidden files. Fails with EInOutError
  // when the folder cannot be read (a missing one gives 3).
  std::vector<std::string> list_plain_files(const std::string& folder);
  // Names of the symbolic links in a folder that are not hidden, sorted by
  // byte order, wherever they lead (also nowhere). Fails like list_plain_files.
  std::vector<std::string> list_linked_files(const std::string& folder);
  // The subfolders of a folder (links to folders count), "." and ".." left
  // out, in no order: which to show, and how, is the caller's. Fails with
  // EInOutError when the folder cannot be read (a missing one gives 3).
  virtual std::vector<Subfolder> list_subfolders(const std::string& folder) = 0;
  // A file (no folder) is there and may not be written: Windows' read-only
  // attribute, POSIX's owner-write bit clear. Never throws.
  virtual bool read_only(const std::string& path) = 0;
  // Bytes that may still be written in the folder, as far as the system
  // says; nullopt where it cannot be asked. Never throws.
  virtual std::optional<std::int64_t> free_space(const std::string&) { return std::nullopt; }
  // A folder exists at path (a file does not count). Never throws.
  virtual bool folder_exists(const std::string& path) = 0;
  // Makes one new folder inside an existing one. Fails with EInOutError when
  // anything stands at path already, or with 3 when the folder above is missing.
  virtual void create_folder(const std::string& path) = 0;
  // Removes an empty folder; false when it could not.
  virtual bool remove_folder(const std::string& path) = 0;

  // The separator this system's own paths use ("/" or "\").
  virtual char separator() const = 0;
  // A file held open may be replaced (POSIX); false where it must be closed
  // first (Windows).
  virtual bool replaces_open_files() const { return true; }
  // Several threads may work in the folder at once (see "Threads" above);
  // false where the operations must come one after the other (in memory
  // unless a test lets them, under a fault wrapper, whose count must keep
  // its order).
  virtual bool writes_side_by_side(const std::string&) { return false; }

 protected:
  // Unsorted; list_plain_files and list_linked_files sort them.
  virtual std::vector<std::string> plain_file_names(const std::string& folder) = 0;
  virtual std::vector<std::string> linked_file_names(const std::string&) { return {}; }
};

// The system's own file services (POSIX or Win32): one per process.
FileSystem& native();

// A file written under a temporary name beside its target that becomes the
// target only on commit(); if commit() is never reached, the temporary file
// is removed, so the target is never seen half written. A target that is a
// symbolic link has the link's file replaced; the link stays. The temporary
// file is held exclusively while it is written (a second writer fails with
// 32) and is removed when the program is interrupted.
class PendingFile {
 public:
  PendingFile(FileSystem& fs, const std::string& target);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  File& file() { return file_; }
  const std::string& temp_path() const { return temp_path_; }
  // Where the temporary file for a target goes (before the system resolves its case).
  static std::string temp_path_for(FileSystem& fs, const std::string& target) {
    return fs.follow_links(target) + kTempSuffix;
  }
  static constexpr const char* kTempSuffix = ".tmp";
  // Flushes, closes and replaces the target.
  void commit();

 private:
  FileSystem& fs_;
  std::string target_;
  std::string temp_path_;
  File file_;
  bool committed_ = false;
};

}  // namespace starcz::files
