#include "shell/folder_line.h"

#include <cstddef>

namespace starcz {
namespace {

bool separator(char c) {
  return c == '\\' || c == '/';
}

bool starts_character(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) != 0x80;  // not a UTF-8 continuation byte
}

}  // namespace

std::string folder_line(const std::string& folder, int room,
                        const std::function<int(const std::string&)>& width) {
  if (width(folder) <= room) return folder;
  const auto fits = [&](std::size_t from) { return width(kEllipsis + folder.substr(from)) <= room; };
  // A cut at a separator shows whole names; the trailing one would show none.
  for (std::size_t at = 1; at + 1 < folder.size(); ++at) {
    if (separator(folder[at]) && !separator(folder[at + 1]) && fits(at)) return kEllipsis + folder.substr(at);
  }
  for (std::size_t at = 1; at < folder.size(); ++at) {
    if (starts_character(folder[at]) && fits(at)) return kEllipsis + folder.substr(at);
  }
  return kEllipsis;
}

}  // namespace starcz
