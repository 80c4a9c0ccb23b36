// UTF-8 / UTF-16 conversion for the Win32 backend and the Windows window.
#include "files/wide_win32.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cwchar>

#include "files/long_path_win32.h"

namespace starcz::files {
namespace {

std::wstring convert(const std::string& text, UINT code_page, DWORD flags, bool& ok) {
  ok = true;
  // The API rejects a length of 0, so without this return an empty text would count as a failed
  // conversion.
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  // The first call only measures. The explicit length means no terminator is counted, so "é" (C3
  // A9) needs 1 unit and embedded zeros survive.
  const int needed = MultiByteToWideChar(code_page, flags, text.data(), length, nullptr, 0);
  if (needed <= 0) {
    ok = false;
    return {};
  }
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(code_page, flags, text.data(), length, wide.data(), needed);
  return wide;
}

}  // namespace

std::wstring to_wide(const std::string& text) {
  bool ok = false;
  std::wstring wide = convert(text, CP_UTF8, MB_ERR_INVALID_CHARS, ok);
  // A lone byte E9 fails the strict UTF-8 pass and lands here; if this pass fails too, the result
  // is empty.
  if (!ok) wide = convert(text, CP_ACP, 0, ok);
  return wide;
}

std::string from_wide(const std::wstring& text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  // With flags 0 an unpaired surrogate does not fail but becomes U+FFFD, so such a name does not
  // convert back to itself.
  const int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string narrow(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), needed, nullptr, nullptr);
  return narrow;
}

// The text must be non-null and end in a zero.
std::string from_wide(const wchar_t* text) {
  return from_wide(std::wstring(text));
}

std::wstring wide_path(const std::string& path) {
  return long_path_form(to_wide(path), process_base());
}

}  // namespace starcz::files
