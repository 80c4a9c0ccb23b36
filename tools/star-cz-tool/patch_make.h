// patch make: the patch list that turns one executable into another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace starcz::tool {

// Runs of changed bytes closer than this are one patch; the equal bytes
// between them go into both texts and are written back unchanged.
inline constexpr std::size_t kMergeGap = 8;

// A changed byte that no text of a list can carry (13 ends a line, 26 ends the list).
struct UnlistableByte {
  std::int64_t offset;  // 0-based
  std::uint8_t original;
  std::uint8_t translated;
};

struct MadeList {
  std::string text;  // CR LF lines: position, replacement, expected
  std::size_t patches = 0;
  std::size_t changed_bytes = 0;
  std::vector<UnlistableByte> unlistable;    // when not empty, text is empty
  std::vector<std::int64_t> utf8_positions;  // patches whose replacement looks like UTF-8
};

// Both files must have the same size (ToolError otherwise, naming the first
// offset where they differ).
MadeList make_patch_list(const std::vector<std::uint8_t>& original,
                         const std::vector<std::uint8_t>& translated, std::size_t merge_gap = kMergeGap);

}  // namespace starcz::tool
