// The drives that only Windows has (folders.h).
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "files/folders.h"
#include "text/ascii.h"
#include "files/wide_win32.h"

namespace starcz::files {

std::vector<std::string> list_drives() {
  std::vector<std::string> drives;
  const DWORD needed = GetLogicalDriveStringsW(0, nullptr);
  if (needed == 0) return drives;
  std::wstring buffer(needed, L'\0');
  const DWORD length = GetLogicalDriveStringsW(needed, buffer.data());
  for (const wchar_t* at = buffer.c_str(); at < buffer.c_str() + length && *at != L'\0';
       at += wcslen(at) + 1) {
    std::string root = from_wide(at);
    if (!root.empty()) root[0] = text::lower_char(root[0]);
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
