/*
 * Builds an archive in memory and takes one apart again. A slot is 20 bytes, the name in the first
 * 17 and the offset in the last three. The builder gathers slots and data side by side, and since
 * an entry's offset is the data size at that moment, the order of calls fixes the layout. bytes()
 * then joins lead byte, directory, one more byte and data. Reading back goes through the slots,
 * and an entry's length comes from the offset of its neighbour.
 */
#include "synthetic/archive_fixture.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace starcz::test {

DirSlot slot_of(std::initializer_list<std::uint8_t> bytes) {
  if (bytes.size() > kSlotSize) throw std::invalid_argument("more than 20 slot bytes");
  DirSlot slot{};
  std::copy(bytes.begin(), bytes.end(), slot.begin());
  return slot;
}

DirSlot make_slot(const std::string& name, std::int32_t offset) {
  if (name.size() > 17) throw std::invalid_argument("slot name longer than 17 bytes");
  DirSlot slot{};
  std::copy(name.begin(), name.end(), slot.begin());
  return WriteSlotOffset(slot, offset);
}

ArchiveBuilder& ArchiveBuilder::entry(const std::string& name, const std::string& content) {
  // The offset is taken before raw() appends the content: entries "ab" and "cde" get offsets 0 and
  // 2.
  return raw(make_slot(name, static_cast<std::int32_t>(data_.size())), content);
}

ArchiveBuilder& ArchiveBuilder::placeholder() {
  return raw(make_slot(kPlaceholderName, 0));
}

ArchiveBuilder& ArchiveBuilder::raw(const DirSlot& slot, const std::string& data) {
  // Checked before anything is added, so a full builder stays as it was.
  if (slots_.size() >= static_cast<std::size_t>(kSlotCount)) throw std::logic_error("directory is full");
  slots_.push_back(slot);
  data_ += data;
  return *this;
}

ArchiveBuilder& ArchiveBuilder::fill_with_empty_entries() {
  // i numbers only the names, from F0000 on, while the slot count ends the loop: after two entries
  // the last name is F1239.
  for (int i = 0; slots_.size() < static_cast<std::size_t>(kSlotCount); ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d", i);
    entry(name, "");
  }
  return *this;
}

std::string ArchiveBuilder::bytes(std::uint8_t lead, std::uint8_t byte24841) const {
  std::string out(1, static_cast<char>(lead));
  for (int k = 0; k < kSlotCount; ++k) {
    // Padding slots have offset 0, which gives no usable end for the entry before them; call
    // fill_with_empty_entries() first if entry_of() is to read the last real entry.
    const DirSlot slot = k < static_cast<int>(slots_.size()) ? slots_[k] : make_slot(kPlaceholderName, 0);
    out.append(slot.begin(), slot.end());
  }
  out.push_back(static_cast<char>(byte24841));
  return out + data_;
}

std::vector<ArchiveSlot> read_slots(const std::string& archive) {
  std::vector<ArchiveSlot> slots;
  for (int k = 0; k < kSlotCount; ++k) {
    DirSlot slot{};
    const std::size_t at = kDirectoryStart + static_cast<std::size_t>(kSlotSize) * k;
    for (std::size_t i = 0; i < slot.size() && at + i < archive.size(); ++i) {
      slot[i] = static_cast<std::uint8_t>(archive[at + i]);
    }
    // Low byte first: 01 02 03 gives 1 + 512 + 196608 = 197121.
    const std::int32_t offset = slot[17] | (slot[18] << 8) | (slot[19] << 16);
    slots.push_back({slot_name(slot), offset, std::string(slot.begin(), slot.end())});
  }
  return slots;
}

std::string entry_of(const std::string& archive, int k) {
  const auto slots = read_slots(archive);
  const std::size_t begin = kDataStart + static_cast<std::size_t>(slots[k].offset);
  // The last entry runs to the end; an archive of empty entries may stop
  // short of the data region.
  const std::size_t end = k + 1 < kSlotCount ? kDataStart + static_cast<std::size_t>(slots[k + 1].offset)
                                             : std::max(begin, archive.size());
  // Must come before the range check, so that an empty entry past the end of a short archive gives
  // "" and doesn't throw.
  if (begin == end) return "";
  if (begin > end || end > archive.size()) throw std::out_of_range("entry outside the archive");
  return archive.substr(begin, end - begin);
}

}  // namespace starcz::test
