// An entry's bytes, zeros past the archive's end (entry_bytes.h).
#include "archive/entry_bytes.h"

#include <algorithm>

namespace starcz {

// With count 100 and 60 bytes left in the archive, the last 40 become zeros; a piece wholly past
// the end is all zeros.
void read_entry_piece(files::File& archive, std::uint8_t* buffer, std::size_t count, std::int64_t at) {
  const std::size_t got = archive.read_some_at(buffer, count, at);  // short only at the end
  std::fill(buffer + got, buffer + count, std::uint8_t{0});
}

// One call may copy less than asked, so it is repeated from where the last one stopped until it
// gives 0.
std::int64_t copy_by_system(files::File& from, files::File& to, std::int64_t start, std::int64_t length) {
  std::int64_t done = 0;
  while (done < length) {
    const std::size_t got = to.copy_some_from(from, start + done, static_cast<std::size_t>(length - done));
    if (got == 0) break;
    done += static_cast<std::int64_t>(got);
  }
  return done;
}

void copy_through_buffer(files::File& archive, files::File& target, std::int64_t start, std::int64_t length,
                         std::vector<std::uint8_t>& buffer) {
  // Allocated only when bytes really need it, then kept by the caller for later entries.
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

void copy_entry(files::File& archive, files::File& target, std::int64_t start, std::int64_t length,
                std::vector<std::uint8_t>& buffer) {
  const std::int64_t by_system = copy_by_system(archive, target, start, length);
  // The system's copy has moved target's position on by by_system, so the buffer carries on there:
  // of 250 bytes with 200 copied, it takes the last 50.
  copy_through_buffer(archive, target, start + by_system, length - by_system, buffer);
}

}  // namespace starcz
