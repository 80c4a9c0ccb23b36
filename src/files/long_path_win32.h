// Paths as Windows gets them: one of 248 characters or more goes in its
// "\\?\" form, which has no length limit, made absolute by our own rules.
#pragma once

#include <functional>
#include <string>

namespace starcz::files {

// What a relative path is resolved against, asked only when needed.
struct PathBase {
  std::function<std::wstring()> current;              // the current folder
  std::function<std::wstring(wchar_t)> drive_folder;  // the current folder of drive "x:"
};

// The absolute form of a path as Windows would make it: "/" turned into
// "\", "." and ".." resolved, runs of separators joined, one trailing dot
// of an inner name and the trailing blanks and dots of the last name
// dropped. A path already in "\\?\" or "\\.\" form is returned as given.
std::wstring absolute_path(std::wstring path, const PathBase& base);

// The path with "\" separators when its absolute form is short; otherwise
// that absolute form as "\\?\c:\..." or "\\?\UNC\server\share\...".
std::wstring long_path_form(const std::wstring& path, const PathBase& base);

// The process's own current folders.
PathBase process_base();

}  // namespace starcz::files
