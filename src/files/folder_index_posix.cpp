// The listing of the held folder, and the plain scan for every other one.
#include "files/folder_index_posix.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "concurrency/brief_mutex.h"
#include "text/ascii.h"

namespace starcz::files::posix {
namespace {

using text::ascii_lower;

// Lower-case spelling -> the names of that spelling in byte order: on a
// case-sensitive disk a spelling may have several. Looked up by hash, as
// the writers ask it for each of some 1200 names.
using Names = std::unordered_map<std::string, std::vector<std::string>>;

// A spelling's names stay in byte order, each once.
void add_variant(std::vector<std::string>& variants, const std::string& name) {
  const auto at = std::lower_bound(variants.begin(), variants.end(), name);
  if (at == variants.end() || *at != name) variants.insert(at, name);
}

void add(Names& names, const std::string& name) {
  add_variant(names[ascii_lower(name)], name);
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

// The name itself when the listing holds it, else its first variant, else "".
std::string first_of(const Names& names, const std::string& lower, const std::string& name) {
  const auto found = names.find(lower);
  if (found == names.end()) return std::string();
  const std::vector<std::string>& variants = found->second;
  return std::binary_search(variants.begin(), variants.end(), name) ? name : variants.front();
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

// More names than a run ever adds to its working folder.
constexpr std::size_t kRoomForNew = 4096;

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
    // Room for the names a run adds, so that adding one never rehashes.
    held.names.reserve(held.names.size() + kRoomForNew);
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
  // The writers wait on this lock: a new spelling's entry is made before it,
  // and a spelling's entry that goes is freed after it.
  Names one;
  one[ascii_lower(name)].push_back(name);
  Names::node_type entry = one.extract(one.begin()), gone;
  const auto apply = [&] {
    const auto found = held.names.find(entry.key());
    if (added) {
      if (found == held.names.end()) {
        held.names.insert(std::move(entry));
      } else {
        add_variant(found->second, name);
      }
    } else if (found != held.names.end()) {
      std::vector<std::string>& variants = found->second;
      const auto at = std::lower_bound(variants.begin(), variants.end(), name);
      if (at != variants.end() && *at == name) variants.erase(at);
      if (variants.empty()) gone = held.names.extract(found);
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

std::optional<std::string> listed_name(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> first;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    const char* candidate = entry->d_name;
    if (candidate == name) {
      first = name;
      break;
    }
    if (!text::equal_ignoring_ascii_case(candidate, name)) continue;
    if (!first || *first > candidate) first = candidate;
  }
  // A listing cut short may lack the exact name: no answer then.
  const int error = errno;
  ::closedir(dir);
  if (error != 0 && (!first || *first != name)) return std::nullopt;
  return first;
}

std::string find_case_variant(const std::string& folder, const struct stat& folder_info,
                              const std::string& name) {
  {
    const std::lock_guard<BriefMutex> lock(held_mutex);
    if (held.is(folder_info)) return first_of(held_names(), ascii_lower(name), name);
  }
  return scan_for(folder, name);
}

void hold_folder(const struct stat& folder_info, const std::string& path) {
  const std::lock_guard<BriefMutex> lock(held_mutex);
  held = Held{true, folder_info.st_dev, folder_info.st_ino, path, false, {}};
}

bool find_in_held(std::string_view folder, const std::string& name, std::string& on_disk) {
  // The key is made before the lock, which the writers wait on.
  const std::string lower = ascii_lower(name);
  const std::lock_guard<BriefMutex> lock(held_mutex);
  if (!held.active || folder != held.path) return false;
  on_disk = first_of(held_names(), lower, name);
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
