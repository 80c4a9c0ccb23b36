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

// Up to `length` bytes of `from` (from `start` on) written at `to`'s
// position by the system itself; how many: fewer at the end of `from`, 0
// where only a buffer can copy them.
std::int64_t copy_by_system(files::File& from, files::File& to, std::int64_t start, std::int64_t length);

// `length` bytes of the archive from `start` on written at target's position
// through the buffer, in pieces of its size (kEntryPiece when it is empty).
void copy_through_buffer(files::File& archive, files::File& target, std::int64_t start, std::int64_t length,
                         std::vector<std::uint8_t>& buffer);

// Writes `length` bytes of the archive from `start` on into target: by the
// system what it can, the rest (and what lies past the archive's end)
// through the buffer.
void copy_entry(files::File& archive, files::File& target, std::int64_t start, std::int64_t length,
                std::vector<std::uint8_t>& buffer);

}  // namespace starcz
