// An entry's bytes as the unpacking takes them from the archive, for the
// unpacking and the tool alike: what lies past the archive's end comes out
// as zeros, never as what an earlier piece left in the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/files.h"

namespace starcz {

// The size of the pieces an entry is copied in.
inline constexpr std::size_t kEntryPiece = 100000;

// `count` bytes of the archive from `at` on, by positioned reads (several
// threads may read one handle side by side), zeros past its end.
void read_entry_piece(files::File& archive, std::uint8_t* buffer, std::size_t count, std::int64_t at);

// Writes `length` bytes of the archive from `start` on into target, in
// pieces of buffer's size (kEntryPiece by default).
void copy_entry(files::File& archive, files::File& target, std::int64_t start, std::int64_t length,
                std::vector<std::uint8_t>& buffer);

}  // namespace starcz
