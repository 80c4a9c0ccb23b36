// patch make: the list it makes, applied by the installer's own patcher,
// turns the original into the translation byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "patch_make.h"
#include "patcher/patch_exe.h"
#include "support/test_util.h"
#include "tool_util.h"

namespace starcz::tool {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

std::string as_string(const Bytes& b) {
  return std::string(b.begin(), b.end());
}

// Applies a list with PatchExe, as an install would.
Bytes install(const Bytes& original, const std::string& list) {
  // Lays out the folder the patcher expects, with the list in alone/ beside star.exe, lets it
  // change the file in place and reads the result back. Using the real patcher means that the list
  // is tested by its reader and not by a second model of the format.
  test::TempDir tmp;
  fs::create_directories(tmp.path() / "alone");
  test::write_bytes(tmp.path() / "alone" / "star.txt", list);
  test::write_bytes(tmp.path() / "star.exe", as_string(original));
  PatchExe(files::native(), (tmp.path() / "star.exe").string(), tmp.dir());
  const std::string out = test::read_bytes(tmp.path() / "star.exe");
  return Bytes(out.begin(), out.end());
}

std::uint8_t listable_byte(std::mt19937& rng) {
  std::uint8_t b;
  // 13 ends a text and 26 ends the list, so neither can stand in a replacement; drawing again
  // keeps the other values equally likely.
  do b = static_cast<std::uint8_t>(rng());
  while (b == 13 || b == 26);
  return b;
}

TEST(PatchMake, RandomPairsRoundTripThroughThePatcher) {
  // The fixed seed gives the same sequence of numbers on each run, so a failing round can be
  // repeated.
  std::mt19937 rng(4711);
  for (int round = 0; round < 60; ++round) {
    const std::size_t size = 1 + rng() % 3000;
    Bytes original(size);
    for (auto& b : original) b = static_cast<std::uint8_t>(rng());  // 13 and 26 may stand anywhere unchanged
    Bytes translated = original;
    // Changes of every density: single bytes, runs, runs close together.
    const int changes = static_cast<int>(rng() % 40);
    for (int c = 0; c < changes; ++c) {
      const std::size_t at = rng() % size;
      const std::size_t len = 1 + rng() % 12;
      for (std::size_t i = at; i < std::min(size, at + len); ++i) {
        // Such bytes keep their value, so the list never has to name them. They may still fall
        // between two changes, where they force separate patches.
        if (original[i] == 13 || original[i] == 26) continue;  // a list cannot change those
        std::uint8_t b = listable_byte(rng);
        // A drawn byte equal to the original would be no change. The comparison is with the
        // original and not with translated, so a byte hit by two overlapping runs still ends up
        // different.
        if (b == original[i]) b = static_cast<std::uint8_t>(b == 'a' ? 'b' : 'a');
        translated[i] = b;
      }
    }
    const MadeList made = make_patch_list(original, translated);
    ASSERT_TRUE(made.unlistable.empty()) << "round " << round;
    EXPECT_EQ(install(original, made.text), translated) << "round " << round;
    // A second install changes nothing.
    EXPECT_EQ(install(translated, made.text), translated) << "round " << round;
  }
}

TEST(PatchMake, WritesCrLfDecimalOneBasedPatches) {
  Bytes original(40, 'x');
  Bytes translated = original;
  translated[0] = 'A';
  translated[30] = 'B';
  translated[31] = 'C';
  const MadeList made = make_patch_list(original, translated);
  // Offsets 0 and 30 become positions 1 and 31. The neighbours at 30 and 31 share one patch, while
  // the 29 equal bytes before them are too many to bridge.
  EXPECT_EQ(made.text, "1\r\nA\r\nx\r\n31\r\nBC\r\nxx\r\n");
  EXPECT_EQ(made.patches, 2u);
  EXPECT_EQ(made.changed_bytes, 3u);
}

TEST(PatchMake, TextsMayBeginOrEndWithLineFeedsAndBlanks) {
  const Bytes original = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j',
                          'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't'};
  Bytes translated = original;
  translated[1] = '\n';  // a text that begins with an LF right after the CR LF
  translated[2] = ' ';
  translated[15] = ' ';
  translated[16] = '\n';  // and one that ends with one before its CR LF
  const MadeList made = make_patch_list(original, translated);
  // Offsets 3 to 14 are equal, 12 bytes, which is over the merge limit; so one text really begins
  // with the line feed and the other really ends with it.
  EXPECT_EQ(made.patches, 2u);
  EXPECT_EQ(install(original, made.text), translated);
}

// Merging repeats the equal bytes of the gap in both texts. A gap holding 13 or 26 must split the
// patch however short it is, since the text would be cut off there.
TEST(PatchMake, MergesRunsOnlyWhenTheGapIsSmallAndListable) {
  struct Case {
    const char* what;
    std::size_t gap;      // equal bytes between two changed bytes
    std::uint8_t filler;  // their value
    std::size_t patches;
  } cases[] = {
      {"gap at the limit", kMergeGap, 'x', 1},
      {"gap just over the limit", kMergeGap + 1, 'x', 2},
      {"adjacent", 0, 'x', 1},
      {"gap holds a CR", 2, 13, 2},
      {"gap holds a byte 26", 2, 26, 2},
  };
  for (const Case& c : cases) {
    Bytes original(5, 'o');
    original.insert(original.end(), c.gap, c.filler);
    original.insert(original.end(), 5, 'o');
    Bytes translated = original;
    translated[4] = 'N';
    // The changes stand at offsets 4 and 5 + gap, so exactly gap equal bytes lie between them;
    // with a gap of 0 they are neighbours.
    translated[5 + c.gap] = 'N';
    const MadeList made = make_patch_list(original, translated);
    EXPECT_EQ(made.patches, c.patches) << c.what;
    EXPECT_EQ(install(original, made.text), translated) << c.what;
  }
}

TEST(PatchMake, RefusesBytesThatNoTextCanHold) {
  struct Case {
    std::uint8_t from, to;
  } cases[] = {{13, 'a'}, {'a', 13}, {26, 'a'}, {'a', 26}, {13, 26}};
  for (const Case& c : cases) {
    Bytes original(20, 'q');
    Bytes translated = original;
    original[7] = c.from;
    translated[7] = c.to;
    // It must neither be reported as unlistable nor be written: one byte that cannot be listed
    // leaves the whole text empty, so no partial list comes out.
    translated[2] = 'Z';  // a change that alone would be fine
    const MadeList made = make_patch_list(original, translated);
    ASSERT_EQ(made.unlistable.size(), 1u);
    EXPECT_EQ(made.unlistable[0].offset, 7);
    EXPECT_EQ(made.unlistable[0].original, c.from);
    EXPECT_EQ(made.unlistable[0].translated, c.to);
    EXPECT_TRUE(made.text.empty());
  }
}

TEST(PatchMake, SizesMustAgree) {
  EXPECT_THROW(make_patch_list(Bytes(10), Bytes(11)), ToolError);
}

// Where the shorter file is the beginning of the longer one, the first difference is at its
// length: 3 bytes against 4 differ at offset 3. The message also gives the position a list would
// use, one more than the offset.
TEST(PatchMake, FilesOfDifferentSizesNameTheirFirstDifference) {
  struct Case {
    Bytes original, translated;
    const char* says;
  } cases[] = {
      {{1, 2, 3, 4}, {1, 2, 3, 5, 6}, "(4 and 5 bytes) and first differ at offset 3 (0x3, position 4)"},
      {{1, 2, 3}, {1, 2, 3, 4}, "(3 and 4 bytes) and first differ at offset 3 (0x3, position 4)"},
      {Bytes(300, 9), {9}, "(300 and 1 bytes) and first differ at offset 1 (0x1, position 2)"},
      {{7, 2}, {1, 2, 3}, "(2 and 3 bytes) and first differ at offset 0 (0x0, position 1)"},
  };
  for (const Case& c : cases) {
    try {
      make_patch_list(c.original, c.translated);
      // An unexpected success is recorded here, as the catch below would otherwise simply not run
      // and the case would pass.
      ADD_FAILURE() << c.says;
    } catch (const ToolError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST(PatchMake, EqualFilesGiveAnEmptyList) {
  // No difference is a valid result and not an error, and the empty list it gives is one that
  // patch check accepts.
  const MadeList made = make_patch_list(Bytes(100, 7), Bytes(100, 7));
  EXPECT_EQ(made.text, "");
  EXPECT_EQ(made.patches, 0u);
}

}  // namespace
}  // namespace starcz::tool
