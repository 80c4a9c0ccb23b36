// A FileSystem that fails a chosen operation of another one: tests arm it to
// fail the N-th operation with a code, once or from then on, and count them.
//
// Counted, once per call: open, create, open_text, and on a File read,
// read_some, read_some_at, write, write_some, seek, size, eof, flush, close;
// list_plain_files, replace_file, rename_new, identity, create_held, hold,
// create_folder; and the yes/no operations file_exists, delete_file,
// copy_file and remove_folder, which answer false when chosen.
// Not counted: the quiet close of a File's destructor, the end of a hold,
// start_writeback, read_ahead, copy_some_from (always 0 here: the copy
// goes through a buffer, whose reads and writes count), follow_links,
// listed_path, read_only and the folder queries (free space among them),
// none of which moves or tests file data.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "files/files.h"

namespace starcz::files {

class FaultyFileSystem final : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

  // Restarts the count and fails operation `at` (1-based; 0 fails none) with
  // `code`; with `from_then_on`, every later counted operation fails too.
  void arm(long at, int code, bool from_then_on = false);
  void disarm() { arm(0, kAccessDenied); }
  // Operations counted since the start or the last arm()/disarm().
  long operations() const { return seen_; }
  // While set, one character per counted operation is appended: 'r' for one
  // whose failure is reported (it throws), 'q' for a yes/no one.
  void trace(std::string* kinds) { kinds_ = kinds; }

  // Called at each counted operation, once it is counted and before the
  // armed choice, with its number and kind: a code other than 0 fails that
  // operation with it. (The fault sweep forks there and fails it in the child.)
  void watch(std::function<int(long at, char kind)> watcher) { watcher_ = std::move(watcher); }

  // The code the next counted operation fails with, or 0; counts it.
  int next(char kind);

  File open(const std::string& path) override;
  File create(const std::string& path) override;
  File open_text(const std::string& path) override;
  bool file_exists(const std::string& path) override;
  bool delete_file(const std::string& path) override;
  bool copy_file(const std::string& from, const std::string& to) override;
  void replace_file(const std::string& from, const std::string& to) override;
  bool rename_new(const std::string& from, const std::string& to) override;
  FileIdentity identity(const std::string& path) override;
  File create_held(const std::string& path) override;
  std::unique_ptr<Hold> hold(const std::string& path) override;
  std::string follow_links(const std::string& path) override { return inner_.follow_links(path); }
  std::string listed_path(const std::string& path) override { return inner_.listed_path(path); }
  std::optional<std::int64_t> free_space(const std::string& folder) override {
    return inner_.free_space(folder);
  }
  bool read_only(const std::string& path) override { return inner_.read_only(path); }
  std::vector<Subfolder> list_subfolders(const std::string& folder) override {
    return inner_.list_subfolders(folder);
  }
  bool folder_exists(const std::string& path) override { return inner_.folder_exists(path); }
  void create_folder(const std::string& path) override {
    check();
    inner_.create_folder(path);
  }
  bool remove_folder(const std::string& path) override {
    return next('q') == 0 && inner_.remove_folder(path);
  }
  char separator() const override { return inner_.separator(); }
  bool replaces_open_files() const override { return inner_.replaces_open_files(); }

 protected:
  std::vector<std::string> plain_file_names(const std::string& folder) override;

 private:
  File wrap(File inner);
  void check() {
    if (const int code = next('r'); code != 0) throw EInOutError(code);
  }

  FileSystem& inner_;
  long fail_at_ = 0;
  int code_ = kAccessDenied;
  bool from_then_on_ = false;
  long seen_ = 0;
  std::string* kinds_ = nullptr;
  std::function<int(long, char)> watcher_;

  friend class FaultyHandle;
};

}  // namespace starcz::files
