// The plain scan of a folder for a name's case variants.
#include "files/folder_index_posix.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>

#include "text/ascii.h"

namespace starcz::files::posix {

// An exact match ends the scan at once; otherwise the smallest variant in byte order wins,
// whatever order the folder lists them in: "README" and "readme" for "Readme" give "README".
std::optional<std::string> listed_name(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> first;
  for (;;) {
    // readdir returns null both at the end and on failure; only errno, cleared before each call,
    // tells them apart.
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

// Gives the smallest match in byte order even when `name` itself is there: "a" beside "A" gives
// "A". Empty when nothing matches or the folder cannot be opened.
std::string find_case_variant(const std::string& folder, const std::string& name) {
  const std::string lower = text::ascii_lower(name);
  std::string first;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return first;
  while (const dirent* entry = ::readdir(dir)) {
    const char* candidate = entry->d_name;
    if (std::strlen(candidate) != lower.size() || text::ascii_lower(candidate) != lower) continue;
    if (first.empty() || first > candidate) first = candidate;
  }
  ::closedir(dir);
  return first;
}

}  // namespace starcz::files::posix
