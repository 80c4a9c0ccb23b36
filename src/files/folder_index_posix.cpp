// The listing of the held folder, and the plain scan for every other one.
#include "files/folder_index_posix.h"

#include <dirent.h>

#include <cstring>
#include <mutex>
#include <set>
#include <utility>

#include "concurrency/brief_mutex.h"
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
  std::string path;
  bool read = false;  // the listing is read at the first lookup
  Names names;

  bool is(const struct stat& info) const { return active && info.st_dev == dev && info.st_ino == ino; }
};

BriefMutex held_mutex;  // the writers take it around each name they make
Held held;

std::string folder_part(const std::string& path, std::string& name) {
  const std::string::size_type cut = path.rfind('/');
  name = cut == std::string::npos ? path : path.substr(cut + 1);
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : path.substr(0, cut);
}

// The listing of the held folder, read now if it has not been yet.
const Names& held_names() {
  if (!held.read) {
    held.names = scan(held.path);
    held.read = true;
  }
  return held.names;
}

// Applies our own change to the held listing when path lies in the held
// folder. Spelled as it was held, the folder needs no stat(); otherwise
// that is taken outside the lock, for deletions that run side by side.
void note(const std::string& path, bool added) {
  std::string name;
  const std::string folder = folder_part(path, name);
  // The writers wait on this lock: the entry is made before it and freed after it.
  Names one;
  one.emplace(ascii_lower(name), name);
  Names::node_type entry = one.extract(one.begin()), gone;
  const auto apply = [&] {
    if (added) {
      held.names.insert(std::move(entry));
    } else {
      gone = held.names.extract(entry.value());
    }
  };
  {
    const std::lock_guard<BriefMutex> lock(held_mutex);
    if (!held.active || !held.read) return;
    if (folder == held.path) {
      apply();
      return;
    }
  }
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return;
  const std::lock_guard<BriefMutex> lock(held_mutex);
  if (held.is(info) && held.read) apply();
}

}  // namespace

std::string find_case_variant(const std::string& folder, const struct stat& folder_info,
                              const std::string& name) {
  {
    const std::lock_guard<BriefMutex> lock(held_mutex);
    if (held.is(folder_info)) return first_of(held_names(), name);
  }
  return scan_for(folder, name);
}

void hold_folder(const struct stat& folder_info, const std::string& path) {
  const std::lock_guard<BriefMutex> lock(held_mutex);
  held = Held{true, folder_info.st_dev, folder_info.st_ino, path, false, {}};
}

bool find_in_held(const std::string& folder, const std::string& name, std::string& on_disk) {
  // The keys are made before the lock, which the writers wait on.
  const std::pair<std::string, std::string> exact{ascii_lower(name), name},
      any_case{exact.first, std::string()};
  const std::lock_guard<BriefMutex> lock(held_mutex);
  if (!held.active || folder != held.path) return false;
  const Names& names = held_names();
  if (names.count(exact) != 0) {
    on_disk = name;
  } else {
    const auto first = names.lower_bound(any_case);
    on_disk = first != names.end() && first->first == exact.first ? first->second : std::string();
  }
  return true;
}

void release_folder(const struct stat& folder_info) {
  const std::lock_guard<BriefMutex> lock(held_mutex);
  if (held.is(folder_info)) held = Held{};
}

void note_added(const std::string& path) {
  note(path, true);
}

void note_removed(const std::string& path) {
  note(path, false);
}

}  // namespace starcz::files::posix
