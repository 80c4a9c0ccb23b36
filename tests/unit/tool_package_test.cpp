// package check's model of the working folder: which shipped file stands in
// for which slot, which match none, what the rebuild would miss, the 24-bit
// limit; and the small helpers its report uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/entry_name.h"
#include "archive/slots.h"
#include "install_plan.h"
#include "tool_util.h"

namespace starcz::tool {
namespace {

// One slot as a test states it. The defaults let a test give only name and length, so {"A", 3} is
// a real entry of three bytes, while a placeholder has to set its flag.
struct Spec {
  std::string name;
  std::int64_t length = 0;
  bool placeholder = false;
};

// A directory of the given slots, the rest placeholders.
ArchiveView view_of(const std::vector<Spec>& specs) {
  ArchiveView view;
  // The view always has kSlotCount slots whatever a test lists, so a test that names three slots
  // can expect exactly kSlotCount - 3 placeholders.
  for (int k = 0; k < kSlotCount; ++k) {
    const Spec s = k < static_cast<int>(specs.size()) ? specs[static_cast<std::size_t>(k)]
                                                      : Spec{kPlaceholderName, 0, true};
    SlotView v;
    v.entry.slot = k;
    v.entry.name = s.name;
    v.entry.placeholder = s.placeholder;
    v.entry.length = s.length;
    // Only real entries have their name checked; a placeholder's name is never judged here, which
    // keeps the filler slots out of the view's name problems.
    if (!s.placeholder) v.name_problem = entry_name_problem(s.name);
    (s.placeholder ? view.placeholders : view.entries)++;
    view.slots.push_back(v);
  }
  return view;
}

TEST(PackagePlan, ShippedFilesReplaceEveryEntryOfTheirNameWithoutRegardToCase) {
  // Slots 0 and 2 hold the same name in different case. The shipped a.DAT equals neither byte for
  // byte, yet has to serve both.
  const ArchiveView view = view_of({{"A.DAT", 10}, {"B.DAT", 20}, {"a.dat", 4}});
  const InstallPlan plan = plan_install(view, {{"a.DAT", 5}, {"DUMMY", 0}});
  ASSERT_EQ(plan.replacements.size(), 2u);
  // The replacements do not keep the order of the call: DUMMY is listed second but expected at
  // index 0.
  EXPECT_EQ(plan.replacements[1].file, "a.DAT");
  EXPECT_EQ(plan.replacements[1].slots, (std::vector<int>{0, 2}));
  // One file can replace entries of different lengths; the old length reported is that of the
  // first slot, 10, not the 4 of slot 2.
  EXPECT_EQ(plan.replacements[1].old_length, 10);
  EXPECT_EQ(plan.replacements[0].file, "DUMMY");
  EXPECT_EQ(plan.replacements[0].placeholder_slots, static_cast<std::size_t>(kSlotCount - 3));
  // Placeholders have no length of their own to compare with, which -1 marks.
  EXPECT_EQ(plan.replacements[0].old_length, -1);
  EXPECT_TRUE(plan.unmatched.empty());
  EXPECT_TRUE(plan.missing.empty());
  // Slots 0 and 2 take the 5 shipped bytes each and slot 1 keeps its 20, so the sum is 30; the
  // empty DUMMY adds nothing for the placeholders.
  EXPECT_EQ(plan.entry_bytes, 5 + 20 + 5);
  EXPECT_EQ(plan.archive_size(), kDataStart + 30);
}

TEST(PackagePlan, UnmatchedFilesGetANearEntryNameThePackageDoesNotShip) {
  const ArchiveView view =
      view_of({{"TOWN003.DAT", 1}, {"TEXT005.MAP", 2}, {"SHIP020.LTX", 3}, {"SHIP021.LTX", 4}});
  const InstallPlan plan = plan_install(view, {{"DUMMY", 0},
                                               {"TEXT05.MAP", 9},
                                               {"ship020.ltx ", 9},
                                               {"SHIP20.LTX", 9},
                                               {"ship020.LTX", 9},
                                               {"README.TXT", 9}});
  // Unlike the replacements, the unmatched files are expected in the order of the call, which the
  // indexes below rely on.
  ASSERT_EQ(plan.unmatched.size(), 4u);
  EXPECT_EQ(plan.unmatched[0].file, "TEXT05.MAP");
  EXPECT_EQ(plan.unmatched[0].closest, "TEXT005.MAP");
  // One inserted 0 turns TEXT05.MAP into TEXT005.MAP.
  EXPECT_EQ(plan.unmatched[0].distance, 1u);
  EXPECT_EQ(plan.unmatched[1].closest, "");             // no entry can end in a blank
  EXPECT_EQ(plan.unmatched[2].closest, "SHIP021.LTX");  // SHIP020.LTX is shipped, in another case
  EXPECT_EQ(plan.unmatched[3].closest, "");             // no entry is near
  EXPECT_EQ(plan.entry_bytes, 1 + 2 + 9 + 4);           // dropped files add nothing
}

TEST(PackagePlan, AnExactNameWinsOverACaseVariant) {
  const ArchiveView view = view_of({{"TOWN.DAT", 1}, {"Town.Dat", 1}});
  // Slot 0 has its exact file. Slot 1 takes TOWN.DAT too, because upper-case letters come before
  // lower-case ones in byte order, so town.dat serves no slot and its 3 bytes are not counted.
  const InstallPlan plan = plan_install(view, {{"DUMMY", 0}, {"TOWN.DAT", 7}, {"town.dat", 3}});
  ASSERT_EQ(plan.unmatched.size(), 1u);
  EXPECT_EQ(plan.unmatched[0].file, "town.dat");
  // "Town.Dat" has no exact file: the first case-insensitive match in byte order.
  EXPECT_EQ(plan.entry_bytes, 7 + 7);
}

TEST(PackagePlan, PlaceholdersNeedADummyFile) {
  const ArchiveView view = view_of({{"A", 3}, {"B", 3}});
  // Neither a shipped file nor an entry is called DUMMY here, so every placeholder lacks its
  // content.
  const InstallPlan plan = plan_install(view, {{"A", 1}});
  ASSERT_EQ(plan.missing.size(), 1u);
  EXPECT_EQ(plan.missing[0].name, "DUMMY");
  EXPECT_EQ(plan.missing[0].slots.size(), static_cast<std::size_t>(kSlotCount - 2));
  // The two named entries are slots 0 and 1, and the list runs to the last slot; the literal 1241
  // therefore ties this test to a kSlotCount of 1242.
  EXPECT_EQ(slot_list(plan.missing[0].slots), "2-1241");
}

TEST(PackagePlan, ADummyEntryExtractedByTheUnpackingServesThePlaceholders) {
  const ArchiveView view = view_of({{"A", 3}, {"DUMMY", 4}});
  const InstallPlan plan = plan_install(view, {});
  EXPECT_TRUE(plan.missing.empty());
  // Nothing is shipped, so lengths come from the entries: 3 for A, and 4 for DUMMY in its own slot
  // and again in each placeholder, which makes kSlotCount - 1 times 4.
  EXPECT_EQ(plan.entry_bytes, 3 + 4 * (kSlotCount - 1));
}

TEST(PackagePlan, TheTwentyFourBitLimit) {
  struct Case {
    std::int64_t first;
    int too_large_at;
  } cases[] = {{kMaxOffset, -1}, {kMaxOffset + 1, 1}};
  for (const Case& c : cases) {
    // The last slot may begin at 16777215 at the most.
    std::vector<Spec> specs(kSlotCount - 1, Spec{"E", 0});
    // Only slot 0 has a length, so each later entry begins at c.first. At kMaxOffset they still
    // fit; one byte more and slot 1 is the first that begins too far.
    specs[0] = {"BIG", c.first};
    const InstallPlan plan = plan_install(view_of(specs), {});
    EXPECT_EQ(plan.too_large_at, c.too_large_at) << c.first;
    // The total is compared only where a slot was over the limit; it is the bytes that lie before
    // that slot.
    if (c.too_large_at >= 0) {
      EXPECT_EQ(plan.too_large_total, c.first);
    }
  }
  // A translated file that grows an entry over the limit counts too.
  const InstallPlan grown =
      plan_install(view_of({{"BIG", 10}, {"NEXT", 1}}), {{"DUMMY", 0}, {"BIG", kMaxOffset + 1}});
  // The old length of 10 would fit easily; it is the shipped length that pushes NEXT, in slot 1,
  // past the limit.
  EXPECT_EQ(grown.too_large_at, 1);
}

TEST(PackagePlan, NamesThatStopTheUnpacking) {
  const InstallPlan plan =
      plan_install(view_of({{"A", 1}, {"", 2}, {"..\\X", 1}, {"C:D", 1}}), {{"DUMMY", 0}});
  // An empty name, a step to the parent folder and a drive-like colon are each refused, while slot
  // 0 and the placeholders stay out of the list.
  EXPECT_EQ(plan.bad_slots, (std::vector<int>{1, 2, 3}));
}

TEST(PackagePlan, NoEntryDataLeavesOnlyTheDirectory) {
  const InstallPlan plan = plan_install(view_of({{"A", 0}}), {{"DUMMY", 0}});
  // With no entry bytes the size is one less than kDataStart, whereas with data it is kDataStart
  // plus the bytes, so the empty archive is a case of its own.
  EXPECT_EQ(plan.archive_size(), kDataStart - 1);
}

TEST(ToolHelpers, EditDistanceIgnoresCase) {
  struct Case {
    const char* a;
    const char* b;
    std::size_t d;
  } cases[] = {{"TEXT05.MAP", "TEXT005.MAP", 1},
               {"text005.map", "TEXT005.MAP", 0},
               {"", "ABC", 3},
               {"KITTEN", "sitting", 3},
               {"A.DAT", "A.DTA", 2}};
  // KITTEN to sitting takes two changed letters and one added. The swapped letters of A.DTA count
  // as two edits, not as one transposition.
  for (const Case& c : cases) EXPECT_EQ(edit_distance_ci(c.a, c.b), c.d) << c.a << " " << c.b;
}

TEST(ToolHelpers, SlotLists) {
  EXPECT_EQ(slot_list({3}), "3");
  EXPECT_EQ(slot_list({3, 4}), "3, 4");
  // A run is joined with a dash from three slots on; two neighbours, as in 3, 4 above, stay
  // separate.
  EXPECT_EQ(slot_list({1, 2, 3, 7, 9, 10, 11}), "1-3, 7, 9-11");
}

TEST(ToolHelpers, NamesStayByteExact) {
  EXPECT_EQ(printable("A\x01\xE8.DAT"), "A\\x01\\xE8.DAT");
  EXPECT_EQ(json_string("a\"b\\c\xE8\x01"), "\"a\\\"b\\\\c\\u00E8\\u0001\"");
}

TEST(ToolHelpers, TablesAlign) {
  // A true flag aligns its column to the right. Columns are two blanks apart, and the last one is
  // not padded, so rows carry no trailing blanks.
  EXPECT_EQ(format_table({{"N", "NAME", "X"}, {"10", "A", "long text"}}, {true, false, false}),
            " N  NAME  X\n10  A     long text\n");
}

}  // namespace
}  // namespace starcz::tool
