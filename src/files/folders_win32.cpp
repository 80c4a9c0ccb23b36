// Win32 backend of the folder look-ups in folders.h, with the drive list
// that only Windows has.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/folders.h"
#include "files/wide_win32.h"

namespace starcz::files {
namespace {

std::wstring wide_path(const std::string& path) {
  std::wstring wide = to_wide(path);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  return wide;
}

}  // namespace

std::vector<std::string> list_subfolders(const std::string& folder) {
  std::wstring pattern = wide_path(folder.empty() ? "." : folder);
  if (pattern.back() != L'\\' && pattern.back() != L':') pattern += L'\\';
  pattern += L'*';
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) throw EInOutError(static_cast<int>(GetLastError()));
  DWORD code = ERROR_SUCCESS;
  while (code == ERROR_SUCCESS) {
    const std::wstring name = found.cFileName;
    const bool folder_entry = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool hidden = (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    if (folder_entry && !hidden && name != L"." && name != L"..") names.push_back(from_wide(name));
    if (!FindNextFileW(search, &found)) code = GetLastError();
  }
  FindClose(search);
  if (code != ERROR_NO_MORE_FILES) throw EInOutError(static_cast<int>(code));
  sort_for_players(names);
  return names;
}

bool folder_exists(const std::string& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(wide_path(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string current_folder() {
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return "c:\\";
  std::wstring buffer(needed, L'\0');
  const DWORD length = GetCurrentDirectoryW(needed, buffer.data());
  if (length == 0 || length >= needed) return "c:\\";
  buffer.resize(length);
  return from_wide(buffer);
}

std::vector<std::string> list_drives() {
  std::vector<std::string> drives;
  const DWORD needed = GetLogicalDriveStringsW(0, nullptr);
  if (needed == 0) return drives;
  std::wstring buffer(needed, L'\0');
  const DWORD length = GetLogicalDriveStringsW(needed, buffer.data());
  for (const wchar_t* at = buffer.c_str(); at < buffer.c_str() + length && *at != L'\0';
       at += wcslen(at) + 1) {
    std::string root = from_wide(at);
    if (!root.empty() && root[0] >= 'A' && root[0] <= 'Z') root[0] = static_cast<char>(root[0] - 'A' + 'a');
    drives.push_back(root);
  }
  return drives;
}

std::string drive_folder(const std::string& drive) {
  // "x:" without a separator names the drive's current folder.
  const std::wstring spec = to_wide(drive.substr(0, 2));
  const DWORD needed = GetFullPathNameW(spec.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return drive.substr(0, 2) + "\\";
  std::wstring buffer(needed, L'\0');
  const DWORD length = GetFullPathNameW(spec.c_str(), needed, buffer.data(), nullptr);
  if (length == 0 || length >= needed) return drive.substr(0, 2) + "\\";
  buffer.resize(length);
  return from_wide(buffer);
}

}  // namespace starcz::files
