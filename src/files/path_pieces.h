// Pieces of the paths the layers above the files work with, where "/" and
// "\" both separate: the separators, the trailing one, the folder above.
#pragma once

#include <string>

namespace starcz::files {

constexpr bool is_separator(char c) { return c == '/' || c == '\\'; }

// The folder with a trailing separator: `separator` is added unless it ends
// in "/" or "\" already (a root such as "d:\" or "/" keeps its one).
inline std::string with_trailing_separator(const std::string& folder, char separator) {
  if (!folder.empty() && is_separator(folder.back())) return folder;
  return folder + separator;
}

// The folder a path lies in, with its trailing separator: "a/b/c" gives
// "a/b/", a bare name "".
inline std::string folder_of(const std::string& path) {
  std::string::size_type cut = path.size();
  while (cut > 0 && !is_separator(path[cut - 1])) --cut;
  return path.substr(0, cut);
}

}  // namespace starcz::files
