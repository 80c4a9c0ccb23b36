// The UTF-8 recogniser: a byte at a time, so that a file can be read in
// pieces and a string in one.
#include "utf8_hint.h"

namespace starcz::tool {

// Checks a text against UTF-8 byte by byte, carrying the state in the scan, so a sequence split
// between two calls is resumed through pending_. A lead byte sets how many continuation bytes
// follow and the range of the first one; looks_like_utf8 runs the same scan over a whole string.
// The first bad byte ends the scan for good.
void Utf8Scan::feed(const std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count && valid_; ++i, ++offset_) {
    const std::uint8_t c = bytes[i];
    if (pending_ > 0) {
      if (c < low_ || c > high_) {
        valid_ = false;
        continue;
      }
      // Only the byte right after the lead has a narrowed range; later ones take any continuation
      // value.
      low_ = 0x80;
      high_ = 0xBF;
      --pending_;
      continue;
    }
    if (c < 0x80) continue;
    if (c >= 0xC2 && c <= 0xDF) {
      pending_ = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      pending_ = 2;
      if (c == 0xE0) low_ = 0xA0;   // overlong
      if (c == 0xED) high_ = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      pending_ = 3;
      if (c == 0xF0) low_ = 0x90;
      if (c == 0xF4) high_ = 0x8F;
    } else {
      valid_ = false;
      continue;
    }
    if (first_multi_byte_ < 0) first_multi_byte_ = offset_;
  }
}

bool looks_like_utf8(const std::string& text) {
  Utf8Scan scan;
  // A text that ends inside a sequence leaves pending_ above zero and so does not count as UTF-8.
  scan.feed(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  return scan.utf8();
}

std::string utf8_warning(std::int64_t position) {
  return "warning: the text at position " + std::to_string(position) +
         " looks like UTF-8; the game expects its own 8-bit encoding";
}

std::string list_utf8_warning(long line, std::int64_t position) {
  return "alone/star.txt line " + std::to_string(line) + ": the text at position " +
         std::to_string(position) +
         " looks like UTF-8; the game expects its own 8-bit encoding (code page 1250)";
}

}  // namespace starcz::tool
