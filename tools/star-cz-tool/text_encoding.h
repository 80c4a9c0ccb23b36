// The encoding of the texts a package puts into the game: the game reads
// 8-bit texts (code page 1250), so a text saved as UTF-8 or with a
// byte-order mark shows as garbage. Found by reading each file as a stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "files/files.h"
#include "utf8_hint.h"

namespace starcz::tool {

// The extensions of the game's own text files, as --help names them.
inline constexpr const char* kTextExtensions[] = {".TXT", ".LTX"};
bool is_game_text(const std::string& name);

// Follows a text through pieces of any size.
class EncodingScan {
 public:
  void feed(const std::uint8_t* bytes, std::size_t count);
  // Well-formed UTF-8 throughout (so far) with at least one multi-byte sequence.
  bool utf8() const { return utf8_.utf8(); }
  std::int64_t first_multi_byte() const { return utf8_.first_multi_byte(); }
  // "UTF-8", "UTF-16" or nullptr: the byte-order mark the text starts with.
  const char* byte_order_mark() const;

 private:
  std::uint8_t head_[3] = {};
  std::size_t head_length_ = 0;
  Utf8Scan utf8_;
};

// The warning for the file at path (shown as `shown`), if it needs one.
std::optional<std::string> encoding_warning(files::FileSystem& fs, const std::string& path,
                                            const std::string& shown);
// Only the byte-order mark of the patch list: its texts are judged one by one.
std::optional<std::string> list_mark_warning(files::FileSystem& fs, const std::string& path);

}  // namespace starcz::tool
