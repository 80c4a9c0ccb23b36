// An entry's bytes, zeros past the archive's end (entry_bytes.h).
#include "archive/entry_bytes.h"

#include <algorithm>

namespace starcz {

void read_entry_piece(files::File& archive, std::uint8_t* buffer, std::size_t count, std::int64_t at) {
  const std::size_t got = archive.read_some_at(buffer, count, at);  // short only at the end
  std::fill(buffer + got, buffer + count, std::uint8_t{0});
}

void copy_entry(files::File& archive, files::File& target, std::int64_t start, std::int64_t length,
                std::vector<std::uint8_t>& buffer) {
  // The system copies what it can without our buffer; the rest, and what
  // lies past the archive's end, goes through the buffer.
  while (length > 0) {
    const std::size_t done = target.copy_some_from(archive, start, static_cast<std::size_t>(length));
    if (done == 0) break;
    start += static_cast<std::int64_t>(done);
    length -= static_cast<std::int64_t>(done);
  }
  if (length > 0 && buffer.empty()) buffer.resize(kEntryPiece);
  while (length > 0) {
    const std::size_t piece =
        static_cast<std::size_t>(std::min<std::int64_t>(length, static_cast<std::int64_t>(buffer.size())));
    read_entry_piece(archive, buffer.data(), piece, start);
    target.write(buffer.data(), piece);
    start += static_cast<std::int64_t>(piece);
    length -= static_cast<std::int64_t>(piece);
  }
}

}  // namespace starcz
