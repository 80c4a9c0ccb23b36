// Reads the patch list one patch at a time: a position line, a replacement
// line and an expected line, as raw bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "files/files.h"

namespace starcz {

struct Patch {
  std::int32_t position = 0;  // 1-based
  std::string replacement;
  std::string expected;
};

class PatchListReader {
 public:
  explicit PatchListReader(files::File& list);
  // True when the list is at its end (physical end or a byte 26).
  bool at_end();
  // Reads the next patch; throws EInOutError(106) for an invalid position,
  // after the rest of its line was skipped.
  Patch next();
  // 1-based number of the line the reader is on (for messages).
  long line() const { return line_; }

 private:
  int peek();  // -1 at the end of the list
  int get();
  void refill();

  files::File& list_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool physical_end_ = false;
  long line_ = 1;
};

// Parses a position word; nullopt when it is no valid number.
std::optional<std::int32_t> parse_position(const std::string& word);

}  // namespace starcz
