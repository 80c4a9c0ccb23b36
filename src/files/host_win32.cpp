// The running process on Windows: its program's path, its current folder and the drives.
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "files/errors.h"
#include "files/host.h"
#include "files/wide_win32.h"
#include "text/ascii.h"

namespace starcz::files {
namespace {

// Answers for the running process through the wide Windows calls, converting results with
// from_wide. The current folder and the drives are asked for their size first, then read; the
// program's path is read into a buffer that grows until it fits.
class Win32Host final : public Host {
 public:
  std::string current_folder() override {
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return "c:\\";
    std::wstring buffer(needed, L'\0');
    const DWORD length = GetCurrentDirectoryW(needed, buffer.data());
    // needed counts the closing zero, length does not: 9 and 8 for "c:\games". A length not below
    // needed means the folder's path grew between the two calls.
    if (length == 0 || length >= needed) return "c:\\";
    buffer.resize(length);
    return from_wide(buffer);
  }

  std::string program_path() override {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
      const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
      if (length == 0) throw EInOutError(static_cast<int>(GetLastError()));
      // A path that was cut off gives the buffer's full size, so only a smaller length proves it
      // whole.
      if (length < buffer.size()) {
        buffer.resize(length);
        return from_wide(buffer);
      }
      buffer.resize(buffer.size() * 2);  // cut off: try a larger buffer
    }
  }

  std::vector<std::string> drives() override {
    std::vector<std::string> roots;
    const DWORD needed = GetLogicalDriveStringsW(0, nullptr);
    if (needed == 0) return roots;
    std::wstring buffer(needed, L'\0');
    const DWORD length = GetLogicalDriveStringsW(needed, buffer.data());
    // The roots lie end to end, each closed by a zero: "C:\" takes four characters, so the next
    // root starts at 4.
    for (const wchar_t* at = buffer.c_str(); at < buffer.c_str() + length && *at != L'\0';
         at += wcslen(at) + 1) {
      std::string root = from_wide(at);
      if (!root.empty()) root[0] = text::lower_char(root[0]);
      roots.push_back(root);
    }
    return roots;
  }
};

}  // namespace

Host& native_host() {
  static Win32Host host;
  return host;
}

}  // namespace starcz::files
