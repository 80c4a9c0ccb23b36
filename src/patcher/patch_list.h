// Reads the patch list one patch at a time through a small buffer: a position
// line, a replacement line and an expected line, the texts as raw bytes. The
// list comes from a byte source: the open list file, or bytes in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/byte_source.h"
#include "files/errors.h"

namespace starcz {

struct Patch {
  std::int32_t position = 0;  // 1-based; 0 when the list ended before a number
  std::string replacement;
  std::string expected;
  long line = 0;  // line of the position number (lines end at CR)
};

// "Invalid numeric input" (106) for a position line, with the line it stands on
// so that a translator's tool can point at it. The installer shows it like any
// other EInOutError.
class InvalidPosition : public EInOutError {
 public:
  explicit InvalidPosition(long line) : EInOutError(kInvalidNumericInput), line_(line) {}
  long line() const { return line_; }

 private:
  long line_;
};

class PatchListReader {
 public:
  explicit PatchListReader(files::ByteSource& list, std::size_t buffer_size = 64 * 1024);
  // True at the physical end of the list or at its first byte 26.
  bool at_end();
  // Reads the next patch. An invalid position throws InvalidPosition after
  // the rest of its line was skipped. Lines missing at the end of the list
  // come out as empty texts.
  Patch next();
  // The same into a patch whose texts keep their room from call to call.
  void next(Patch& patch);
  // The same, but a patch whose replacement's range [position - 1,
  // position - 1 + size) misses [from, to) comes out with empty texts: a
  // walk over one part of the executable need not copy the others.
  void next(Patch& patch, std::int64_t from, std::int64_t to);
  // 1-based number of the line the reader is on.
  long line() const { return line_; }

 private:
  int peek();  // -1 at the end of the list
  void advance();
  bool fill();  // false at the physical end
  std::int32_t read_position(long& number_line);
  std::optional<std::int32_t> read_plain_position(long& number_line);
  bool buffered_line(std::string_view& text);
  void read_text_line(std::string* text);  // skips the line when null
  void skip_line_end();

  files::ByteSource& list_;
  std::vector<unsigned char> buffer_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;  // the buffer's bytes before a byte 26
  bool marked_ = false;  // a byte 26 cut the buffer: nothing more is read
  bool ended_ = false;   // the end of the list was reached
  long line_ = 1;
};

// Parses a position word: decimal with one optional sign in the 32-bit range,
// or up to eight significant hex digits after "$", "0x", "0X", "x" or "X"
// taken as 32-bit two's complement. nullopt when it is no valid number.
std::optional<std::int32_t> parse_position(std::string_view word);

}  // namespace starcz
