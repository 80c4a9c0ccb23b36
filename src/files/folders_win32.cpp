// The current folder of a drive, which only Windows keeps (folders.h).
#include <windows.h>

#include <string>

#include "files/folders.h"
#include "files/wide_win32.h"

namespace starcz::files {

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
