// The "\\?\" form of long paths (long_path_win32.h). Windows itself makes a
// path absolute before the length counts, so the rules are Windows' own.
#include "files/long_path_win32.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "files/path_pieces.h"

namespace starcz::files {
namespace {

// Windows refuses a folder path of 248 characters or more (260 less room for an 8.3 name).
constexpr std::size_t kLongPath = 248;

bool is_drive(const std::wstring& path) {
  return path.size() >= 2 && path[1] == L':' &&
         ((path[0] >= L'a' && path[0] <= L'z') || (path[0] >= L'A' && path[0] <= L'Z'));
}

bool is_absolute(const std::wstring& path) {
  if (is_drive(path)) return path.size() >= 3 && is_separator(path[2]);
  return path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]);
}

// The root of an absolute path ("c:\" or "\\server\share\") and where the rest starts.
struct Root {
  std::wstring text;
  std::size_t rest = 0;
};

std::size_t skip_name(const std::wstring& path, std::size_t at) {
  while (at < path.size() && !is_separator(path[at])) ++at;
  return at;
}

// Only for a path that starts like a share ("\\") or a drive with a separator.
Root root_of(const std::wstring& path) {
  if (is_drive(path)) return {path.substr(0, 2) + L"\\", 3};
  const std::size_t server_end = skip_name(path, 2);
  const std::size_t share_end = skip_name(path, server_end + 1);
  std::wstring text = L"\\\\" + path.substr(2, server_end - 2);
  if (server_end < path.size()) text += L"\\" + path.substr(server_end + 1, share_end - server_end - 1);
  return {text + L"\\", std::min(share_end + 1, path.size())};
}

// The path with a root of its own, relative forms joined to their base.
std::wstring anchored(const std::wstring& path, const PathBase& base) {
  const auto joined = [](std::wstring folder, const std::wstring& rest) {
    if (rest.empty()) return folder;
    if (folder.empty() || !is_separator(folder.back())) folder += L'\\';
    return folder + rest;
  };
  if (is_absolute(path)) return path;
  if (is_drive(path)) {
    return joined(base.drive_folder(path[0]), path.substr(2));  // "d:name": from d's current folder
  }
  const std::wstring current = base.current();
  if (!path.empty() && is_separator(path[0])) return root_of(current).text + path.substr(1);
  return joined(current, path);
}

}  // namespace

std::wstring absolute_path(std::wstring path, const PathBase& base) {
  std::replace(path.begin(), path.end(), L'/', L'\\');
  if (path.rfind(L"\\\\?\\", 0) == 0 || path.rfind(L"\\\\.\\", 0) == 0) return path;
  path = anchored(path, base);
  const Root root = root_of(path);

  std::vector<std::wstring> names;
  std::size_t at = root.rest;
  while (at < path.size()) {
    const std::size_t end = skip_name(path, at);
    std::wstring name = path.substr(at, end - at);
    const bool last = end >= path.size();
    at = end + 1;
    if (name.empty() || name == L".") continue;
    if (name == L"..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    if (last) {
      while (!name.empty() && (name.back() == L' ' || name.back() == L'.')) name.pop_back();
    } else if (name.back() == L'.') {
      name.pop_back();
    }
    if (!name.empty()) names.push_back(name);
  }

  std::wstring result = root.text;
  for (std::size_t i = 0; i < names.size(); ++i) result += (i == 0 ? L"" : L"\\") + names[i];
  if (!names.empty() && is_separator(path.back())) result += L'\\';
  if (names.empty() && !is_drive(result) && !is_separator(path.back()))
    result.pop_back();  // "\\server\share"
  return result;
}

std::wstring long_path_form(const std::wstring& path, const PathBase& base) {
  std::wstring plain = path;
  std::replace(plain.begin(), plain.end(), L'/', L'\\');
  // Resolving only ever shortens an absolute path: no need to ask for the current folder.
  if (plain.size() < kLongPath && is_absolute(plain)) return plain;
  const std::wstring full = absolute_path(plain, base);
  if (full.size() < kLongPath || full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0)
    return plain;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

PathBase process_base() {
  const auto full_path = [](const std::wstring& name) {
    const DWORD needed = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    std::wstring buffer(needed, L'\0');
    const DWORD length = needed == 0 ? 0 : GetFullPathNameW(name.c_str(), needed, buffer.data(), nullptr);
    buffer.resize(length < needed ? length : 0);
    return buffer;
  };
  return {[full_path] { return full_path(L"."); },
          [full_path](wchar_t drive) {
            return full_path(std::wstring{drive, L':'});
          }};
}

}  // namespace starcz::files
