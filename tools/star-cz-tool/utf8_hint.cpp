// Tells UTF-8 from the game's 8-bit texts: a text that is well-formed UTF-8
// throughout (no overlong forms, no surrogates, nothing above U+10FFFF) and
// holds a multi-byte sequence; Czech 8-bit texts almost never are.
#include "utf8_hint.h"

namespace starcz::tool {
namespace {

bool continuation(unsigned char c) {
  return c >= 0x80 && c <= 0xBF;
}

// Length of the well-formed sequence at text[i], or 0.
std::size_t sequence_at(const std::string& text, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = at(i);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (at(i + 1) < low || at(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (!continuation(at(i + k))) return 0;
  }
  return length;
}

}  // namespace

bool looks_like_utf8(const std::string& text) {
  bool multi_byte = false;
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = sequence_at(text, i);
    if (length == 0) return false;  // a byte no UTF-8 text holds here: 8-bit text
    multi_byte = true;
    i += length;
  }
  return multi_byte;
}

std::string utf8_warning(std::int64_t position) {
  return "warning: the text at position " + std::to_string(position) +
         " looks like UTF-8; the game expects its own 8-bit encoding";
}

std::string list_utf8_warning(long line, std::int64_t position) {
  return "alone/star.txt line " + std::to_string(line) + ": the text at position " + std::to_string(position) +
         " looks like UTF-8; the game expects its own 8-bit encoding (code page 1250)";
}

}  // namespace starcz::tool
