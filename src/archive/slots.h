// The archive's layout and its 20-byte directory slots, with the record of the
// entry under work (typ1) and the run-wide FullOffsetSeen flag.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace starcz {

inline constexpr int kSlotCount = 1242;
inline constexpr int kSlotSize = 20;
inline constexpr int kDirectoryStart = 1;                                        // slot k at 1 + 20k
inline constexpr int kDataStart = kDirectoryStart + kSlotCount * kSlotSize + 1;  // 24842
inline constexpr int kMaxOffset = 0xFFFFFF;                                      // three offset bytes
inline constexpr const char* kPlaceholderName = "DUMMY";

using DirSlot = std::array<std::uint8_t, kSlotSize>;

struct typ1 {
  std::string Name;
  std::int32_t Offset = 0;
  std::int32_t NextOffset = 0;
};

// Process-wide state: set by the slot routines, never reset.
extern typ1 CurrentEntry;
extern bool FullOffsetSeen;

struct SlotOffset {
  std::int32_t value;
  bool present;  // false: all three bytes zero while FullOffsetSeen is false
};

SlotOffset ReadSlotOffset(const DirSlot& slot);
DirSlot WriteSlotOffset(const DirSlot& slot, std::int32_t value);
// Fills CurrentEntry; true for an entry, false for a placeholder.
bool ParseSlotPair(const DirSlot& slot, const DirSlot& successor);

// The name rule alone, without touching any state.
std::string slot_name(const DirSlot& slot);

}  // namespace starcz
