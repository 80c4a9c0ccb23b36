// The patch list's form, checked without the game: what would stop or
// spoil an install whatever star.exe holds. Each check has its one
// explanation here; patch check, package check and package build all take it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/files.h"
#include "patcher/patch_list.h"

namespace starcz::tool {

// What the tool says of a position line the installer cannot read as a number.
inline constexpr char kInvalidPositionText[] =
    "invalid position number: the install would stop here with \"Invalid numeric input\"";
inline constexpr char kBlankTailText[] =
    "blank lines after the last patch: the install would stop here with an I/O error";

// What is wrong with one patch as read, whatever star.exe holds; nullopt when
// nothing is.
std::optional<std::string> patch_form_problem(const Patch& patch);

// The next patch as the installer reads it (InvalidPosition as the reader
// throws it). blank_tail: it is only the blank lines after the last patch;
// its line is then the first of them, where the reader names the line after.
Patch next_patch(PatchListReader& reader, bool& blank_tail);

struct LineEnds {
  std::vector<std::string> problems;  // "line N: ..."
  bool lone_lf = false;               // a line ends in LF alone: every patch reads wrong
};

// Every line end CR LF. Lines are counted as an editor counts them: CR LF,
// CR alone and LF alone each end one.
LineEnds check_line_ends(files::FileSystem& fs, const std::string& path);

struct ListForm {
  std::size_t patches = 0;
  std::vector<std::string> problems;  // "line N: ..."
  bool lone_lf = false;               // then the patches were not read
  // Line and position of the replacements that look like UTF-8.
  std::vector<std::pair<long, std::int64_t>> utf8;
};

// Every line end CR LF; every patch with a position of 1 or more and two
// texts of the same, non-zero length; a valid number on every position line;
// no blank lines after the last patch.
ListForm check_list_form(files::FileSystem& fs, const std::string& path);

}  // namespace starcz::tool
