// UTF-8 inside, UTF-16 at the Win32 API: the conversions both ways.
#pragma once

#include <string>

namespace starcz::files {

// UTF-8 to UTF-16; bytes that are not valid UTF-8 (an old 8-bit file name)
// go through the ANSI code page, as the 8-bit API would take them.
std::wstring to_wide(const std::string& text);
// UTF-16 to UTF-8.
std::string from_wide(const std::wstring& text);
std::string from_wide(const wchar_t* text);
// A path for the wide API: UTF-16 with "\" separators, in its "\\?\" form
// when long (long_path_win32.h).
std::wstring wide_path(const std::string& path);

}  // namespace starcz::files
