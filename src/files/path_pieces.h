// Pieces of the paths the layers above the files work with, where "/" and
// "\" both separate: the separators, the trailing one, the folder above.
#pragma once

#include <string>

namespace starcz::files {

// The one separator test: "/" and "\" both separate, on every system, in
// narrow and in wide paths.
template <class Char>
constexpr bool is_separator(Char c) {
  return c == Char('/') || c == Char('\\');
}
inline constexpr const char* kSeparators = "/\\";

// The folder with a trailing separator: `separator` is added unless it ends
// in "/" or "\" already (a root such as "d:\" or "/" keeps its one).
inline std::string with_trailing_separator(const std::string& folder, char separator) {
  if (!folder.empty() && is_separator(folder.back())) return folder;
  return folder + separator;
}

// The path without its trailing separators; a root such as "/" keeps its one.
inline std::string without_trailing_separators(std::string path) {
  while (path.size() > 1 && is_separator(path.back())) path.pop_back();
  return path;
}

// The folder a path lies in, with its trailing separator: "a/b/c" gives
// "a/b/", a bare name "".
inline std::string folder_of(const std::string& path) {
  std::string::size_type cut = path.size();
  while (cut > 0 && !is_separator(path[cut - 1])) --cut;
  return path.substr(0, cut);
}

}  // namespace starcz::files
