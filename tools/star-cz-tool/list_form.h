// The patch list's form, checked without the game: what would stop or
// spoil an install whatever star.exe holds.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "files/files.h"

namespace starcz::tool {

// What the tool says of a position line the installer cannot read as a number.
inline constexpr char kInvalidPositionText[] =
    "invalid position number: the install would stop here with \"Invalid numeric input\"";

struct ListForm {
  std::size_t patches = 0;
  std::vector<std::string> problems;  // "line N: ..."
  // Line and position of the replacements that look like UTF-8.
  std::vector<std::pair<long, std::int64_t>> utf8;
};

// Every line end CR LF; every patch with a position of 1 or more and two
// texts of the same, non-zero length; a valid number on every position line;
// no blank lines after the last patch.
ListForm check_list_form(files::FileSystem& fs, const std::string& path);

}  // namespace starcz::tool
