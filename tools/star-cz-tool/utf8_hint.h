// Tells UTF-8 from the game's 8-bit texts: the game's texts are 8-bit, so a
// text holding UTF-8 sequences shows as two odd characters each. The one
// recogniser for the tool's checks, and the hints that name what it found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace starcz::tool {

// Follows a text through pieces of any size: well-formed UTF-8 has no
// overlong forms, no surrogates and nothing above U+10FFFF.
class Utf8Scan {
 public:
  void feed(const std::uint8_t* bytes, std::size_t count);
  // Well-formed UTF-8 throughout (so far) with at least one multi-byte sequence.
  bool utf8() const { return valid_ && pending_ == 0 && first_multi_byte_ >= 0; }
  // The offset of the first multi-byte sequence, or -1.
  std::int64_t first_multi_byte() const { return first_multi_byte_; }

 private:
  std::int64_t offset_ = 0;
  bool valid_ = true;
  std::size_t pending_ = 0;                // continuation bytes still to come
  std::uint8_t low_ = 0x80, high_ = 0xBF;  // the range the next one must be in
  std::int64_t first_multi_byte_ = -1;
};

// True when text is well-formed UTF-8 throughout and holds at least one
// sequence of two or more bytes; an 8-bit text in which two letters happen
// to form such a sequence ("\xDA\x8E") nearly always has other bytes that
// cannot stand in UTF-8.
bool looks_like_utf8(const std::string& text);

// "warning: the text at position P looks like UTF-8; ..." without a line end.
std::string utf8_warning(std::int64_t position);

// The same for the patch list of a package, with its line.
std::string list_utf8_warning(long line, std::int64_t position);

}  // namespace starcz::tool
