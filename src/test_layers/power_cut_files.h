// A simulated disk that loses at a power cut what was not flushed: a
// FileSystem over a MemoryFileSystem (the disk as the running program sees
// it) that keeps beside it what is durable, and gives, at a cut, the disk as
// it comes back.
//
// What survives, from a careful reading of ext4 (data=ordered) and NTFS:
// - A file's data and size are durable at its flush (fsync); what was written
//   since may be lost (back to the last flush), kept, cut short at a block
//   boundary (appended blocks reached the disk in part), zero-filled (the
//   size reached the disk, the new blocks did not) or torn (each 4 KiB block
//   old or new). Blocks written in place are old or new, never zeros.
// - A folder's names (create, rename, replace, delete, link) are durable at
//   the folder's flush; the changes since come back in the order they were
//   made, up to some point (both journal their metadata in order). A name
//   that survives may lead to data that did not.
// - replace_file flushes the target's folder, as both backends do (rename +
//   fsync of the folder; MoveFileEx with write-through); copy_file writes
//   the copy whole and flushed under another name and renames it over the
//   target without flushing the folder, as the POSIX backend does.
// - A file's number survives; its modification time is that of the data
//   that came back (the last flush's when its data was lost).
// Left out: sectors torn inside a block, data of one file reaching another
// (data=writeback, NTFS's stale clusters), changes to attributes (read-only,
// times other than the data's), several links to one file, renames across
// folders, and failing flushes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "files/files.h"
#include "test_layers/memory_files.h"

namespace starcz::test {

class PowerCutFileSystem final : public files::FileSystem {
 public:
  // Everything the live disk holds now is durable.
  explicit PowerCutFileSystem(files::MemoryFileSystem& live);
  ~PowerCutFileSystem() override;

  // What becomes of a file's data written since its last flush.
  enum class Fate { kLost, kKept, kCutShort, kZeroFilled, kTorn };
  static constexpr int kFates = 5;
  static const char* fate_name(Fate fate);

  struct Outcome {
    // Of the name changes not yet durable, the first this many survive.
    std::size_t names_kept = SIZE_MAX;
    // The fate of a file (by its name, any case) and of all others; a file
    // with neither gets one drawn with seed.
    std::map<std::string, Fate> by_name;
    std::optional<Fate> others;
    std::uint32_t seed = 0;  // also where a file is cut and which blocks tear
    std::string describe() const;
  };
  // A seeded outcome: often all names or none, else a point in between;
  // each file's fate drawn.
  Outcome random_outcome(std::mt19937& rng) const;

  // Name changes made since their folder's last flush.
  std::size_t pending_names() const { return pending_.size(); }
  // The disk as it comes back after a cut now.
  std::unique_ptr<files::MemoryFileSystem> cut(const Outcome& outcome) const;

  files::File open(const std::string& path) override;
  files::File create(const std::string& path) override;
  files::File open_text(const std::string& path) override { return live_.open_text(path); }
  bool file_exists(const std::string& path) override { return live_.file_exists(path); }
  bool delete_file(const std::string& path) override;
  bool copy_file(const std::string& from, const std::string& to) override;
  void replace_file(const std::string& from, const std::string& to) override;
  bool rename_new(const std::string& from, const std::string& to) override;
  files::FileIdentity identity(const std::string& path) override { return live_.identity(path); }
  files::File create_held(const std::string& path) override;
  std::unique_ptr<files::Hold> hold(const std::string& path) override;
  std::string follow_links(const std::string& path) override { return live_.follow_links(path); }
  std::string listed_path(const std::string& path) override { return live_.listed_path(path); }
  bool read_only(const std::string& path) override { return live_.read_only(path); }
  std::vector<files::Subfolder> list_subfolders(const std::string& folder) override {
    return live_.list_subfolders(folder);
  }
  bool folder_exists(const std::string& path) override { return live_.folder_exists(path); }
  void create_folder(const std::string& path) override;
  bool remove_folder(const std::string& path) override;
  char separator() const override { return live_.separator(); }
  bool replaces_open_files() const override { return live_.replaces_open_files(); }

 protected:
  std::vector<std::string> plain_file_names(const std::string& folder) override {
    return live_.list_plain_files(folder);
  }

 private:
  friend class PowerCutHandle;
  friend class PowerCutHold;

  struct Binding {
    std::string path;  // as stored
    std::uint64_t id = 0;
    bool folder = false;
    bool read_only = false;  // as it was made or first seen
  };
  using Names = std::map<std::string, Binding>;  // by folded path: a folder before what it holds
  struct NameChange {
    std::vector<std::pair<std::string, std::optional<Binding>>> names;  // folded path, what it then names
    std::vector<std::string> folders;                                   // folded
  };
  using Bytes = std::shared_ptr<const std::string>;
  struct Data {
    Bytes bytes;
    std::int64_t modified = 0;
    bool emptied = false;  // emptied since (the durable blocks are free)
  };

  // Records a change of names, made in the live disk just now.
  void changed(NameChange change);
  void flush_folder(const std::string& folder);
  // A file just made or emptied in the live disk.
  void made(const std::string& path, bool existed);
  // What the live disk is about to forget of a file, kept once it has.
  struct Last {
    std::uint64_t id;
    Data data;
  };
  Last last_of(const std::string& path) const;
  void unlinked(Last last);
  void flushed(std::uint64_t id);
  // Written to a file that has no name any more.
  void wrote_unlinked(std::uint64_t id, std::int64_t at, const void* buffer, std::size_t count);
  Bytes current(std::uint64_t id, std::int64_t& modified) const;
  files::File wrap(files::File file);
  static std::string survivor(Fate fate, const Data& was, const std::string& now, std::mt19937& rng);
  NameChange bind(const std::string& path, std::uint64_t id, bool folder = false,
                  bool read_only = false) const;

  files::MemoryFileSystem& live_;
  Names durable_;
  std::vector<NameChange> pending_;
  std::unordered_map<std::uint64_t, std::string> live_path_;  // of every file the live disk names
  std::unordered_map<std::uint64_t, Data> durable_data_;
  std::unordered_map<std::uint64_t, Data> unlinked_;  // the last state of files the live disk no longer names
};

}  // namespace starcz::test
