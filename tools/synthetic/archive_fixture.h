// Builds game archives for the tests, the demo generator and the benchmarks:
// slots with names and offsets, entry data back to back; and reads an
// archive's slots back.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "archive/slots.h"

namespace starcz::test {

// Saves typ1 and FullOffsetSeen, starts a test from the program's initial
// state (empty record, flag false), and puts the saved state back.
class SlotStateGuard {
 public:
  SlotStateGuard() : entry_(CurrentEntry), seen_(FullOffsetSeen) {
    CurrentEntry = {};
    FullOffsetSeen = false;
  }
  ~SlotStateGuard() {
    CurrentEntry = entry_;
    FullOffsetSeen = seen_;
  }
  SlotStateGuard(const SlotStateGuard&) = delete;
  SlotStateGuard& operator=(const SlotStateGuard&) = delete;

 private:
  typ1 entry_;
  bool seen_;
};

// A slot from its first bytes, the rest zero.
DirSlot slot_of(std::initializer_list<std::uint8_t> bytes);

// A slot whose name area holds name's bytes (at most 17) and whose offset
// bytes hold offset.
DirSlot make_slot(const std::string& name, std::int32_t offset);

class ArchiveBuilder {
 public:
  // An entry whose offset is the data written so far.
  ArchiveBuilder& entry(const std::string& name, const std::string& content);
  // A "DUMMY" slot with three zero offset bytes.
  ArchiveBuilder& placeholder();
  // A slot exactly as given, with data appended to the data region.
  ArchiveBuilder& raw(const DirSlot& slot, const std::string& data = "");
  // Fills the rest of the directory with empty entries "F0000", "F0001"...
  ArchiveBuilder& fill_with_empty_entries();

  std::size_t slot_count() const { return slots_.size(); }
  std::size_t data_size() const { return data_.size(); }

  // The archive: lead byte, 1242 slots (unused ones are placeholders), byte
  // 24841 as given, the data region.
  std::string bytes(std::uint8_t lead = 0x5A, std::uint8_t byte24841 = 0x77) const;

 private:
  std::vector<DirSlot> slots_;
  std::string data_;
};

struct ArchiveSlot {
  std::string name;  // by the name rule
  std::int32_t offset;
  std::string raw;  // the 20 slot bytes
};

// The 1242 slots of an archive (zeros where it is too short to hold them).
std::vector<ArchiveSlot> read_slots(const std::string& archive);
// The entry of slot k in an archive laid out back to back: from its offset
// to the next slot's offset, the last one to the end of the file.
std::string entry_of(const std::string& archive, int k);

}  // namespace starcz::test
