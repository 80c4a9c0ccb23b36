// The archive's directory walked slot by slot: the one walk of the unpacking
// and of the tools, so that tools show what an install would extract.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/slots.h"
#include "files/files.h"

namespace starcz {

struct DirectoryEntry {
  int slot = 0;
  std::string name;  // by the name rule
  bool placeholder = false;
  std::int32_t offset = 0;       // CurrentEntry.Offset
  std::int32_t next_offset = 0;  // CurrentEntry.NextOffset after the slot (kept for a placeholder)
  std::int64_t length = 0;       // next_offset - offset, 0 when that is not positive or a placeholder
};

// The archive's header as star.cze holds it (kDataStart bytes): byte 0, the
// directory, a closing zero. Read as the unpacking reads it: one byte, then
// one counted read of the rest; an archive too short leaves zeros.
std::vector<std::uint8_t> read_directory_header(files::File& archive);

// Walks the kSlotCount slots of a star.cze-style header through
// ParseSlotPair, with the same successor buffers as the unpacking: the last
// slot's successor is the closing byte over a copy of the last slot. Uses and
// changes the process-wide CurrentEntry and FullOffsetSeen as an install does
// (tests that walk more than once save and restore them).
// visit() sees each slot as soon as it is parsed and may throw to stop the
// walk there, so that the flags stand as that slot left them.
void walk_directory(const std::vector<std::uint8_t>& header,
                    const std::function<void(const DirectoryEntry&)>& visit);
std::vector<DirectoryEntry> walk_directory(const std::vector<std::uint8_t>& header);

}  // namespace starcz
