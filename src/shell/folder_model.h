// What the folder dialog shows, whoever draws it: the drive selector's roots
// and the one chosen, and the folder list (the chain from the root down to
// the current folder, then its subfolders, hidden ones last), and which
// subfolders a player is shown, in what order. Both windows and the drive
// selector use it; every folder query goes through the file system given.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "files/files.h"
#include "shell/folder_paths.h"

namespace starcz {

// A folder's subfolders as a player is shown them, each list with ASCII case
// ignored, then in byte order. On POSIX the hidden ones (names beginning with
// ".") come apart, since games often live in them; on Windows hidden folders
// belong to the system and are left out. Fails like list_subfolders.
struct ShownSubfolders {
  std::vector<std::string> plain;
  std::vector<std::string> hidden;
};
ShownSubfolders shown_subfolders(files::FileSystem& fs, const std::string& folder, PathStyle style);

class FolderModel {
 public:
  struct Entry {
    std::string path;  // full path
    std::string name;  // as the list shows it
    int level;         // 0 for the root; the subfolders one below the current folder
    bool operator==(const Entry&) const = default;
  };
  // The folder a root opens at the first time it is chosen (Windows keeps
  // one per drive); by default the root itself.
  using FirstFolder = std::function<std::string(const std::string& root)>;

  // Starts at `start`, also when it cannot be read (then the chain alone is
  // shown). The root of start joins `roots` when it is not one of them.
  FolderModel(files::FileSystem& fs, PathStyle style, std::vector<std::string> roots,
              const std::string& start, FirstFolder first_folder = {});

  // Makes a folder the current one. When it cannot be read this throws
  // EInOutError and nothing changes.
  void enter(const std::string& folder);
  // Chooses a root and enters the folder it was left at (or its first folder).
  // When that cannot be read: throws, the list stays as it was, and the
  // chosen root is the new one all the same.
  void choose_root(std::size_t index);

  const std::string& current() const { return current_; }
  const std::vector<Entry>& entries() const { return entries_; }
  // The current folder's entry: the last of the chain.
  std::size_t current_entry() const { return current_entry_; }
  const std::vector<std::string>& roots() const { return roots_; }
  std::string root_label(std::size_t index) const;
  std::size_t chosen_root() const { return chosen_root_; }
  // The current folder as GameDir: with one trailing separator.
  std::string game_dir() const;

 private:
  void show(const std::string& folder, const std::vector<std::string>& subfolders);
  std::size_t index_of_root(const std::string& root) const;

  files::FileSystem& fs_;
  PathStyle style_;
  std::vector<std::string> roots_;
  FirstFolder first_folder_;
  std::map<std::string, std::string> last_on_root_;
  std::string current_;
  std::vector<Entry> entries_;
  std::size_t current_entry_ = 0;
  std::size_t chosen_root_ = 0;
};

}  // namespace starcz
