/*
 * Converts directory slots to names and offsets and back; slots must be read in order, since a
 * read can set FullOffsetSeen and so change how later ones count.
 */
#include "archive/slots.h"

namespace starcz {

typ1 CurrentEntry;
bool FullOffsetSeen = false;

std::string slot_name(const DirSlot& slot) {
  std::string name;
  bool started = false;  // the first non-zero byte has been seen
  for (std::uint8_t b : slot) {
    if (b == 0) {
      // Leading zeros are skipped; the first zero after a kept byte ends the name.
      if (!name.empty()) break;
      continue;
    }
    if (!started) {
      started = true;
      if (b < 'A' || b > 'Z') continue;  // a first byte that is no capital is dropped
    }
    name.push_back(static_cast<char>(b));
  }
  return name;
}

SlotOffset ReadSlotOffset(const DirSlot& slot) {
  // Low byte first: 0x10, 0x27, 0 gives 10000.
  const std::int32_t value = slot[17] | (slot[18] << 8) | (slot[19] << 16);
  // Once set, even a zero offset counts as present.
  if (slot[17] != 0 && slot[18] != 0 && slot[19] != 0) FullOffsetSeen = true;
  return {value, value != 0 || FullOffsetSeen};
}

// Only the low 24 bits are stored, so a value outside 0 to kMaxOffset would not read back the
// same.
DirSlot WriteSlotOffset(const DirSlot& slot, std::int32_t value) {
  DirSlot result = slot;
  result[17] = static_cast<std::uint8_t>(value & 0xFF);
  result[18] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
  result[19] = static_cast<std::uint8_t>((value >> 16) & 0xFF);
  return result;
}

bool ParseSlotPair(const DirSlot& slot, const DirSlot& successor) {
  CurrentEntry.Name = slot_name(slot);
  const SlotOffset own = ReadSlotOffset(slot);
  CurrentEntry.Offset = own.value;
  if (!own.present && CurrentEntry.Name == kPlaceholderName) return false;
  const SlotOffset next = ReadSlotOffset(successor);
  // Without a successor offset, NextOffset keeps what an earlier pair left there.
  if (next.present) CurrentEntry.NextOffset = next.value;
  return true;
}

}  // namespace starcz
