// The listing of the held folder, and the plain scan for every other one.
#include "files/folder_index_posix.h"

#include <dirent.h>

#include <cstring>
#include <mutex>
#include <set>
#include <utility>

#include "text/ascii.h"

namespace starcz::files::posix {
namespace {

using text::ascii_lower;

// (lower-case spelling, name): the first of a spelling is its first in byte order.
using Names = std::set<std::pair<std::string, std::string>>;

void add(Names& names, const std::string& name) {
  names.emplace(ascii_lower(name), name);
}

Names scan(const std::string& folder) {
  Names names;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") add(names, name);
  }
  ::closedir(dir);
  return names;
}

// The first variant in a folder read once for this name alone.
std::string scan_for(const std::string& folder, const std::string& name) {
  const std::string lower = ascii_lower(name);
  std::string first;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return first;
  while (const dirent* entry = ::readdir(dir)) {
    const char* candidate = entry->d_name;
    if (std::strlen(candidate) != lower.size() || ascii_lower(candidate) != lower) continue;
    if (first.empty() || first > candidate) first = candidate;
  }
  ::closedir(dir);
  return first;
}

std::string first_of(const Names& names, const std::string& name) {
  const std::string lower = ascii_lower(name);
  const auto found = names.lower_bound({lower, std::string()});
  return found != names.end() && found->first == lower ? found->second : std::string();
}

struct Held {
  bool active = false;
  dev_t dev = 0;
  ino_t ino = 0;
  bool read = false;  // the listing is read at the first lookup
  Names names;

  bool is(const struct stat& info) const { return active && info.st_dev == dev && info.st_ino == ino; }
};

std::mutex held_mutex;
Held held;

std::string folder_part(const std::string& path, std::string& name) {
  const std::string::size_type cut = path.rfind('/');
  name = cut == std::string::npos ? path : path.substr(cut + 1);
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : path.substr(0, cut);
}

// Applies our own change to the held listing when path lies in the held
// folder. The folder's stat() is taken outside the lock, for deletions that
// run side by side.
void note(const std::string& path, bool added) {
  {
    const std::lock_guard<std::mutex> lock(held_mutex);
    if (!held.active || !held.read) return;
  }
  std::string name;
  struct stat info {};
  if (::stat(folder_part(path, name).c_str(), &info) != 0) return;
  const std::lock_guard<std::mutex> lock(held_mutex);
  if (!held.is(info) || !held.read) return;
  if (added) {
    add(held.names, name);
  } else {
    held.names.erase({ascii_lower(name), name});
  }
}

}  // namespace

std::string find_case_variant(const std::string& folder, const struct stat& folder_info,
                              const std::string& name) {
  {
    const std::lock_guard<std::mutex> lock(held_mutex);
    if (held.is(folder_info)) {
      if (!held.read) {
        held.names = scan(folder);
        held.read = true;
      }
      return first_of(held.names, name);
    }
  }
  return scan_for(folder, name);
}

void hold_folder(const struct stat& folder_info) {
  const std::lock_guard<std::mutex> lock(held_mutex);
  held = Held{true, folder_info.st_dev, folder_info.st_ino, false, {}};
}

void release_folder(const struct stat& folder_info) {
  const std::lock_guard<std::mutex> lock(held_mutex);
  if (held.is(folder_info)) held = Held{};
}

void note_added(const std::string& path) {
  note(path, true);
}

void note_removed(const std::string& path) {
  note(path, false);
}

}  // namespace starcz::files::posix
