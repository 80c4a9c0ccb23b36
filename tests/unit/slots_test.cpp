// The directory slot routines: the name rule, offsets with and without
// FullOffsetSeen, the successor and placeholder rules of ParseSlotPair.
#include "archive/slots.h"

#include <gtest/gtest.h>

#include <string>

#include "synthetic/archive_fixture.h"

namespace starcz {
namespace {

using test::slot_of;
using test::SlotStateGuard;

// The slot comes in by value, so the caller's copy keeps its own bytes. Bytes 17 to 19 are the
// last three of the 20 and hold the offset, low byte first: 05 01 00 stands for 261.
DirSlot with_offset_bytes(DirSlot slot, std::uint8_t b17, std::uint8_t b18, std::uint8_t b19) {
  slot[17] = b17;
  slot[18] = b18;
  slot[19] = b19;
  return slot;
}

// The slot starts as zeros, so a short name is already ended by a zero. The copy has no bounds
// check: a name must fit in 20 bytes, and anything past the 17th is then overwritten by the offset
// bytes. A name with a zero inside needs an explicit length, because a plain literal would stop at
// that zero.
DirSlot named(const std::string& name, std::uint8_t b17 = 0, std::uint8_t b18 = 0, std::uint8_t b19 = 0) {
  DirSlot slot{};
  std::copy(name.begin(), name.end(), slot.begin());
  return with_offset_bytes(slot, b17, b18, b19);
}

// Zeros in front are passed over, and the first non-zero byte is dropped unless it is a capital.
// Zeros after a dropped byte are passed over too, and the next byte is taken whatever it is: 04 00
// 00 78 79 gives "xy" although x is lower-case. The name then runs to the next zero or to the end
// of the slot, offset bytes included.
TEST(SlotName, NameRule) {
  const struct {
    const char* what;
    DirSlot slot;
    std::string name;
  } cases[] = {
      {"all zero", DirSlot{}, ""},
      {"non-capital first byte dropped", slot_of({0x04, 0x41, 0x42, 0x2E, 0x44, 0x41, 0x54, 0x00}), "AB.DAT"},
      {"zeros after a dropped byte passed over", slot_of({0x04, 0x00, 0x00, 0x78, 0x79, 0x00}), "xy"},
      {"leading zeros passed over", slot_of({0x00, 0x00, 'A', 'B'}), "AB"},
      {"digit first dropped", named("1ABC.DAT"), "ABC.DAT"},
      {"lower-case first dropped", named("star.exe"), "tar.exe"},
      {"bytes after the first taken whatever they are", named("A\x01\xFFz"), "A\x01\xFFz"},
      {"zero ends the name", named(std::string("AB\0CD", 5)), "AB"},
      {"only byte dropped", slot_of({0x00, 0x07}), ""},
      {"name runs into the offset bytes", named("ABCDEFGHIJKLMNOPQ", 0x41, 0, 0), "ABCDEFGHIJKLMNOPQA"},
      {"all 20 bytes", named("ABCDEFGHIJKLMNOPQ", 'R', 'S', 'T'), "ABCDEFGHIJKLMNOPQRST"},
  };
  for (const auto& c : cases) EXPECT_EQ(slot_name(c.slot), c.name) << c.what;
}

// The value is b17 + 256 * b18 + 65536 * b19, so 01 02 03 gives 1 + 512 + 196608 = 197121. Three
// zeros count as an offset once FullOffsetSeen is set, and a slot with three non-zero bytes sets
// it.
TEST(ReadSlotOffset, EachByteCountsAtItsPlace) {
  const struct {
    const char* what;
    std::uint8_t b17, b18, b19;
    bool seen_before;
    std::int32_t value;
    bool present;
    bool seen_after;
  } cases[] = {
      {"00 12 00", 0x00, 0x12, 0x00, false, 4608, true, false},
      {"05 01 00", 0x05, 0x01, 0x00, false, 261, true, false},
      {"00 00 01", 0x00, 0x00, 0x01, false, 65536, true, false},
      {"00 01 00", 0x00, 0x01, 0x00, false, 256, true, false},
      {"zero before the flag is no offset", 0, 0, 0, false, 0, false, false},
      {"zero after the flag is offset 0", 0, 0, 0, true, 0, true, true},
      {"all three non-zero set the flag", 0x01, 0x02, 0x03, false, 197121, true, true},
      {"largest", 0xFF, 0xFF, 0xFF, false, 16777215, true, true},
      {"flag stays set", 0x05, 0x00, 0x00, true, 5, true, true},
  };
  for (const auto& c : cases) {
    SlotStateGuard state;
    // The flag is global and a read can set it, so it is put in place for every row; otherwise one
    // row's result would depend on the rows before it.
    FullOffsetSeen = c.seen_before;
    const SlotOffset got = ReadSlotOffset(named("A", c.b17, c.b18, c.b19));
    EXPECT_EQ(got.value, c.value) << c.what;
    EXPECT_EQ(got.present, c.present) << c.what;
    EXPECT_EQ(FullOffsetSeen, c.seen_after) << c.what;
  }
}

TEST(WriteSlotOffset, ReplacesOnlyTheOffsetBytes) {
  const struct {
    std::int32_t value;
    std::uint8_t b17, b18, b19;
  } cases[] = {
      {4608, 0x00, 0x12, 0x00}, {261, 0x05, 0x01, 0x00},      {0, 0, 0, 0},
      {65536, 0, 0, 1},         {16777215, 0xFF, 0xFF, 0xFF},
  };
  // The 17 letters fill the slot right up to the offset, so a write one byte too early would show.
  // The old offset bytes are non-zero, so value 0 passes only if zeros are really written over
  // them.
  const DirSlot given = named("ABCDEFGHIJKLMNOPQ", 0x11, 0x22, 0x33);
  for (const auto& c : cases) {
    const DirSlot got = WriteSlotOffset(given, c.value);
    EXPECT_EQ(got, with_offset_bytes(given, c.b17, c.b18, c.b19)) << c.value;
  }
  EXPECT_EQ(given, named("ABCDEFGHIJKLMNOPQ", 0x11, 0x22, 0x33));
}

// The result is false just for a slot named exactly DUMMY that has no offset. For an entry, the
// successor's offset becomes NextOffset: 05 13 00 gives 0x1305. The slot is read before its
// successor, so a flag set by the first already decides how zeros in the second are taken.
TEST(ParseSlotPair, FillsTheRecordByTheRules) {
  const struct {
    const char* what;
    DirSlot slot;
    DirSlot successor;
    bool seen_before;
    // NextOffset before the call. It survives when the successor has no offset or is not read, so
    // next_after then repeats this number.
    std::int32_t next_before;
    bool result;
    std::string name;
    std::int32_t offset;
    std::int32_t next_after;
    bool seen_after;
  } cases[] = {
      {"20 zero bytes are an entry", DirSlot{}, DirSlot{}, false, 7, true, "", 0, 7, false},
      {"entry takes the successor's offset", named("AB.DAT", 0x00, 0x12), named("X", 0x05, 0x13), false, 7,
       true, "AB.DAT", 4608, 0x1305, false},
      {"DUMMY with an offset is an entry", named("DUMMY", 0x00, 0x01), named("X", 0x00, 0x02), false, 7, true,
       "DUMMY", 256, 512, false},
      {"lower-case dummy is an entry",
       named("\x04"
             "dummy"),
       named("X", 0x10), false, 7, true, "dummy", 0, 16, false},
      {"DUMMY without offset is a placeholder, successor unread", named("DUMMY"),
       named("X", 0x01, 0x02, 0x03), false, 7, false, "DUMMY", 0, 7, false},
      {"DUMMY once the flag is set is an entry", named("DUMMY"), named("X", 0x00, 0x01), true, 7, true,
       "DUMMY", 0, 256, true},
      {"successor without offset keeps NextOffset", named("A", 0x10), DirSlot{}, false, 500, true, "A", 16,
       500, false},
      {"successor 0 after the flag gives NextOffset 0", named("A", 0x10), DirSlot{}, true, 500, true, "A", 16,
       0, true},
      {"a flag set by the slot counts for its successor", named("A", 0x01, 0x02, 0x03), DirSlot{}, false, 500,
       true, "A", 197121, 0, true},
      {"a successor can set the flag", named("A", 0x10), named("B", 0x01, 0x02, 0x03), false, 500, true, "A",
       16, 197121, true},
      {"17 capitals and offset 41 00 00", named("ABCDEFGHIJKLMNOPQ", 0x41), DirSlot{}, false, 9, true,
       "ABCDEFGHIJKLMNOPQA", 65, 9, false},
  };
  for (const auto& c : cases) {
    SlotStateGuard state;
    FullOffsetSeen = c.seen_before;
    // No row expects "old" or 99, so a pass shows that Name and Offset were written, for a
    // placeholder as well.
    CurrentEntry.Name = "old";
    CurrentEntry.Offset = 99;
    CurrentEntry.NextOffset = c.next_before;
    EXPECT_EQ(ParseSlotPair(c.slot, c.successor), c.result) << c.what;
    EXPECT_EQ(CurrentEntry.Name, c.name) << c.what;
    EXPECT_EQ(CurrentEntry.Offset, c.offset) << c.what;
    EXPECT_EQ(CurrentEntry.NextOffset, c.next_after) << c.what;
    EXPECT_EQ(FullOffsetSeen, c.seen_after) << c.what;
  }
}

// The calls build on one another under a single guard, so their order matters: the same DUMMY slot
// with the same successor gives false first and true later.
TEST(ParseSlotPair, FlagFromAnEarlierSlotTurnsAPlaceholderIntoAnEntry) {
  SlotStateGuard state;
  const DirSlot dummy = named("DUMMY");
  EXPECT_FALSE(ParseSlotPair(dummy, named("X", 0x20)));
  // The successor's 0x20 was not read for the placeholder, so NextOffset still has its starting 0.
  EXPECT_EQ(CurrentEntry.NextOffset, 0);

  // Three non-zero offset bytes set the flag, and from here on three zeros mean offset 0.
  EXPECT_TRUE(ParseSlotPair(named("A", 0x01, 0x02, 0x03), DirSlot{}));
  EXPECT_TRUE(FullOffsetSeen);

  // DUMMY now has offset 0, so it is an entry running from 0 to its successor's 0x20.
  EXPECT_TRUE(ParseSlotPair(dummy, named("X", 0x20)));
  EXPECT_EQ(CurrentEntry.Offset, 0);
  EXPECT_EQ(CurrentEntry.NextOffset, 0x20);
}

TEST(ParseSlotPair, NextOffsetCarriesOverAcrossCalls) {
  SlotStateGuard state;
  EXPECT_TRUE(ParseSlotPair(named("A", 0x10), named("B", 0xF4, 0x01)));  // 500
  EXPECT_EQ(CurrentEntry.NextOffset, 500);
  // DUMMY as successor has no offset, so the 500 from the call before stays. B also starts at 500,
  // which leaves it a length of 0.
  EXPECT_TRUE(ParseSlotPair(named("B", 0xF4, 0x01), named("DUMMY")));
  EXPECT_EQ(CurrentEntry.Offset, 500);
  EXPECT_EQ(CurrentEntry.NextOffset, 500);  // an empty entry
  // The successor's offset of 1024 is not read after a placeholder, so 500 stays once more.
  EXPECT_FALSE(ParseSlotPair(named("DUMMY"), named("C", 0x00, 0x04)));
  EXPECT_EQ(CurrentEntry.NextOffset, 500);
}

}  // namespace
}  // namespace starcz
