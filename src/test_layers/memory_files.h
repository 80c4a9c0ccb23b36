// A FileSystem held in memory, for tests and fuzzing: folders and files
// under "/", names matched without regard to ASCII case (a file created
// where a case variant stands takes that name), a read-only bit, a size
// quota that makes writes short ("Disk full"), and names beginning with "."
// hidden from the file listings, all as the POSIX backend behaves; folders
// may carry Windows' hidden attribute. Threads may be let work truly side
// by side, every operation under one lock.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/files.h"
#include "files/host.h"

namespace starcz::files {

// The host of a program run over a MemoryFileSystem: its path and drives as
// given, started in "/".
class MemoryHost final : public Host {
 public:
  explicit MemoryHost(std::string program_path, std::vector<std::string> drives = {})
      : program_path_(std::move(program_path)), drives_(std::move(drives)) {}
  std::string program_path() override { return program_path_; }
  std::string current_folder() override { return "/"; }
  std::vector<std::string> drives() override { return drives_; }

 private:
  std::string program_path_;
  std::vector<std::string> drives_;
};

class MemoryFileSystem final : public FileSystem {
 public:
  MemoryFileSystem();
  ~MemoryFileSystem() override;

  // Test set-up; folders on the way are made as needed.
  void make_folder(const std::string& path);
  void put(const std::string& path, std::string content);
  // A file as another disk held it, with its number and modification time
  // (a disk brought back after a power cut), its content shared: no copy
  // is made until one of them is written.
  void restore(const std::string& path, std::shared_ptr<const std::string> content, std::uint64_t id,
               std::int64_t modified);
  void set_read_only(const std::string& path, bool read_only);
  // Windows' hidden attribute, on a folder.
  void set_hidden(const std::string& path, bool hidden);
  // Bytes all files together may hold; writes beyond it come up short.
  // `told`: free_space() says what is left (else it cannot be asked).
  void set_quota(std::int64_t bytes, bool told = true) {
    quota_ = bytes;
    quota_told_ = told;
  }
  // Lets threads work truly side by side (writes_side_by_side holds).
  void set_side_by_side(bool side_by_side) { side_by_side_ = side_by_side; }

  // A file's content; throws EInOutError(2) when there is none.
  std::string content(const std::string& path);
  // The same without a copy, valid until the file next changes.
  std::string_view view(const std::string& path);
  // A snapshot of the content that later writes leave as it is, without a
  // copy; and the file's identity.
  std::shared_ptr<const std::string> share(const std::string& path, FileIdentity* identity = nullptr);
  // The path as it stands ("/" + the names found, case as stored), or as it
  // would be made; for test layers that keep books by name.
  std::string resolved(const std::string& path);
  // Every file below a folder, as paths relative to it ("data/star.dat"), sorted.
  std::vector<std::string> all_files(const std::string& folder = "/");
  std::int64_t used() const {
    const Guard guard(mutex_);
    return used_;
  }
  // Files open now: a run that has ended, however, must have closed its own.
  int open_files() const {
    const Guard guard(mutex_);
    return open_files_;
  }

  File open(const std::string& path) override;
  File create(const std::string& path) override;
  File open_text(const std::string& path) override;
  bool file_exists(const std::string& path) override;
  bool read_only(const std::string& path) override;
  bool delete_file(const std::string& path) override;
  bool copy_file(const std::string& from, const std::string& to) override;
  void replace_file(const std::string& from, const std::string& to) override;
  bool rename_new(const std::string& from, const std::string& to) override;
  FileIdentity identity(const std::string& path) override;
  File create_held(const std::string& path) override;
  std::unique_ptr<Hold> hold(const std::string& path) override;
  std::string follow_links(const std::string& path) override { return path; }
  std::string listed_path(const std::string& path) override;
  // What the quota leaves; nullopt without one, as where the system cannot say.
  std::optional<std::int64_t> free_space(const std::string&) override {
    if (quota_ == INT64_MAX || !quota_told_) return std::nullopt;
    return std::max<std::int64_t>(0, quota_ - used_);
  }
  std::vector<Subfolder> list_subfolders(const std::string& folder) override;
  bool folder_exists(const std::string& path) override;
  void create_folder(const std::string& path) override;
  bool remove_folder(const std::string& path) override;
  char separator() const override { return '/'; }
  bool writes_side_by_side(const std::string&) override { return side_by_side_; }

  struct Node;

 protected:
  std::vector<std::string> plain_file_names(const std::string& folder) override;

 private:
  friend class MemoryHandle;
  friend class MemoryHold;
  struct Found;
  Found find(const std::string& path);
  File open_node(const std::string& path, bool create, bool writable, const std::string& held_key = {});

  std::string key_of(const std::string& path);  // one spelling per file, for holds

  using Guard = std::lock_guard<std::recursive_mutex>;
  mutable std::recursive_mutex mutex_;  // every operation, for threads side by side

  std::unique_ptr<Node> root_;
  std::set<std::string> held_;
  std::uint64_t next_id_ = 1;
  std::int64_t quota_ = INT64_MAX;
  bool quota_told_ = true;
  std::int64_t used_ = 0;
  int open_files_ = 0;
  bool side_by_side_ = false;
};

}  // namespace starcz::files
