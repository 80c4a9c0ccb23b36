// A byte-by-byte model of the patch list and the patching, for the fuzz
// targets to hold the patcher against.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "files/errors.h"
#include "patcher/patch_list.h"

namespace starcz::fuzz {

inline constexpr int kSeekBeforeStart = 22;  // EINVAL, as the POSIX and the memory file systems give it

// The list format and the patching, written the plainest way: one byte at
// a time, with nothing cached, to check the real reader and patcher against.
struct PatchModel {
  std::string exe;
  int code = 0;
};

inline PatchModel patch_model(const std::string& input, std::string exe) {
  std::string list = input.substr(0, input.find('\x1a'));  // byte 26 ends the list
  std::size_t p = 0;
  const auto line_end = [&] {
    if (p < list.size() && list[p] == '\r') {
      ++p;
      if (p < list.size() && list[p] == '\n') ++p;
    }
  };
  const auto text_line = [&] {
    std::string t;
    while (p < list.size() && list[p] != '\r') t += list[p++];
    line_end();
    return t;
  };
  while (p < list.size()) {
    while (p < list.size() && static_cast<unsigned char>(list[p]) <= ' ') ++p;
    std::int32_t position = 0;
    if (p < list.size()) {
      std::string word;
      while (p < list.size() && word.size() < 32 && static_cast<unsigned char>(list[p]) > ' ')
        word += list[p++];
      while (p < list.size() && list[p] != '\r') ++p;
      line_end();
      const std::optional<std::int32_t> v = parse_position(word);
      if (!v) return {exe, kInvalidNumericInput};
      position = *v;
    }
    const std::string r = text_line();
    const std::string e = text_line();
    const std::int64_t start = std::int64_t{position} - 1;
    if (start < 0) return {exe, kSeekBeforeStart};
    for (std::size_t i = 0; i < r.size(); ++i) {
      const std::int64_t at = start + static_cast<std::int64_t>(i);
      if (at >= static_cast<std::int64_t>(exe.size())) return {exe, kReadBeyondEnd};
      if (i < e.size() && exe[static_cast<std::size_t>(at)] == e[i]) exe[static_cast<std::size_t>(at)] = r[i];
    }
  }
  return {exe, 0};
}

}  // namespace starcz::fuzz
