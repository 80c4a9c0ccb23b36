// Text encoding: the byte-order mark at the head, and the UTF-8 recogniser
// the patch list's hint uses too, fed as the file is read.
#include "text_encoding.h"

#include <algorithm>
#include <vector>

#include "tool_util.h"

namespace starcz::tool {

// Judges whether texts suit the game's 8-bit code page, from their first bytes and from the UTF-8
// scan. EncodingScan gets a file piece by piece: it keeps the first three bytes for the byte-order
// mark and passes everything on to Utf8Scan. encoding_warning reads the whole file and gives at
// most one warning, while list_mark_warning reads only the head. A name counts as a game text only
// if something stands before the extension, so ".txt" alone does not.
bool is_game_text(const std::string& name) {
  const std::string lower = ascii_lower(name);
  return std::any_of(std::begin(kTextExtensions), std::end(kTextExtensions), [&](const char* ext) {
    const std::string e = ascii_lower(ext);
    return lower.size() > e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0;
  });
}

void EncodingScan::feed(const std::uint8_t* bytes, std::size_t count) {
  // Fills up across calls, so a mark split between a piece of 1 byte and the next piece is still
  // found.
  for (std::size_t i = 0; i < count && head_length_ < sizeof head_; ++i) head_[head_length_++] = bytes[i];
  utf8_.feed(bytes, count);
}

const char* EncodingScan::byte_order_mark() const {
  if (head_length_ >= 3 && head_[0] == 0xEF && head_[1] == 0xBB && head_[2] == 0xBF) return "UTF-8";
  if (head_length_ >= 2 && ((head_[0] == 0xFF && head_[1] == 0xFE) || (head_[0] == 0xFE && head_[1] == 0xFF)))
    return "UTF-16";
  return nullptr;
}

namespace {

EncodingScan scan_file(files::FileSystem& fs, const std::string& path) {
  EncodingScan scan;
  about(path, [&] {
    files::File file = fs.open_text(path);
    std::vector<std::uint8_t> piece(64 * 1024);
    for (std::size_t n; (n = file.read_some(piece.data(), piece.size())) > 0;) scan.feed(piece.data(), n);
    file.close();
  });
  return scan;
}

constexpr const char* kAdvice = "; the game expects its own 8-bit code page 1250: save it as Windows-1250";

std::string mark_warning(const std::string& shown, const char* mark) {
  return printable(shown) + " starts with a " + mark + " byte-order mark (offset 0)" + kAdvice +
         ", without a byte-order mark";
}

}  // namespace

std::optional<std::string> encoding_warning(files::FileSystem& fs, const std::string& path,
                                            const std::string& shown) {
  const EncodingScan scan = scan_file(fs, path);
  // The mark is asked for first because EF BB BF is itself a valid multi-byte sequence: such a
  // file would otherwise be reported as UTF-8 at offset 0, without the advice to drop the mark.
  if (const char* mark = scan.byte_order_mark()) return mark_warning(shown, mark);
  if (scan.utf8()) {
    return printable(shown) + " looks like UTF-8 (first multi-byte sequence at offset " +
           std::to_string(scan.first_multi_byte()) + ")" + kAdvice;
  }
  return std::nullopt;
}

std::optional<std::string> list_mark_warning(files::FileSystem& fs, const std::string& path) {
  files::File list = about(path, [&] { return fs.open_text(path); });
  std::uint8_t head[3] = {};
  const std::size_t n = about(path, [&] { return list.read_some(head, sizeof head); });
  EncodingScan scan;
  // Only n bytes are fed, so a list shorter than three bytes is not judged by the zeros in head.
  scan.feed(head, n);
  if (const char* mark = scan.byte_order_mark()) return mark_warning("alone/star.txt", mark);
  return std::nullopt;
}

}  // namespace starcz::tool
