// patch check: each patch judged against the executable as the installer's
// byte loop would meet it, without writing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/files.h"
#include "patch_check.h"
#include "support/test_util.h"

namespace starcz::tool {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies character by character into unsigned bytes, the type the patch check works on.
Bytes bytes_of(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// Writes the list to a real temporary file and opens it as text, so the line reading is tested
// along with the judging. The caller's exe is handed on by reference and holds the patched bytes
// afterwards.
PatchCheck check(const std::string& list, Bytes& exe) {
  test::TempDir tmp;
  test::write_bytes(tmp.path() / "star.txt", list);
  files::File f = files::native().open_text((tmp.path() / "star.txt").string());
  return check_patch_list(f, exe);
}

// The matching field counts bytes equal to the expected text, while ok is the verdict on the whole
// list. They can disagree: an expected text that is too long applies with 4 matches and is still
// not ok.
struct Case {
  const char* what;
  std::string list;
  PatchStatus status;
  std::size_t matching;
  bool ok;
};

TEST(PatchCheck, JudgesEachPatch) {
  // The executable: "....KQMN...." with KQMN at positions 5 to 8.
  const Case cases[] = {
      {"full match", "5\r\nWXYZ\r\nKQMN\r\n", PatchStatus::Applies, 4, true},
      {"partial match", "5\r\nWXYZ\r\nKLMN\r\n", PatchStatus::Partly, 3, false},
      {"no match", "5\r\nWXYZ\r\nabcd\r\n", PatchStatus::NotAtAll, 0, false},
      {"already applied", "5\r\nKQMN\r\nabcd\r\n", PatchStatus::AlreadyApplied, 0, true},
      {"half applied before", "5\r\nKQYZ\r\nabMN\r\n", PatchStatus::Applies, 2, true},
      {"empty replacement", "5\r\n\r\nKQMN\r\n", PatchStatus::Empty, 0, false},
      {"position 0", "0\r\nW\r\nK\r\n", PatchStatus::BeforeStart, 0, false},
      {"runs past the end", "11\r\nWXYZ\r\n....\r\n", PatchStatus::PastEnd, 2, false},
      {"beyond the end", "40\r\nW\r\nK\r\n", PatchStatus::PastEnd, 0, false},
      {"expected text too short", "5\r\nWXYZ\r\nKQM\r\n", PatchStatus::Partly, 3, false},
      {"expected text too long", "5\r\nWXYZ\r\nKQMNO\r\n", PatchStatus::Applies, 4, false},
      {"hex position", "$5\r\nWXYZ\r\nKQMN\r\n", PatchStatus::Applies, 4, true},
      {"CR-only lines", "5\rWXYZ\rKQMN\r", PatchStatus::Applies, 4, true},
      {"LF-only lines", "5\nWXYZ\nKQMN\n", PatchStatus::Empty, 0, false},
  };
  // Half applied before: K and Q already equal the replacement, M and N match the expected text,
  // so 2 match and all four end up right. Past the end: position 11 of 12 bytes leaves room for
  // two, hence 2 matches. Only CR ends a line, so the LF-only list has no replacement text at all.
  for (const Case& c : cases) {
    // Made anew for each case, because a check changes the bytes it is given.
    Bytes exe = bytes_of("....KQMN....");
    const PatchCheck result = check(c.list, exe);
    // ASSERT, because the lines below read the first patch and must not run on an empty result.
    ASSERT_EQ(result.patches.size(), 1u) << c.what;
    EXPECT_EQ(result.patches[0].status, c.status) << c.what;
    EXPECT_EQ(result.patches[0].matching, c.matching) << c.what;
    EXPECT_EQ(result.ok(), c.ok) << c.what;
  }
}

TEST(PatchCheck, LaterPatchesSeeWhatEarlierOnesLeft) {
  Bytes exe = bytes_of("abcdef");
  // The first patch turns abcdef into aXYdef. The second expects Y at position 3, which the
  // original, with c there, would not have met.
  const PatchCheck result = check("2\r\nXY\r\nbc\r\n3\r\nZ\r\nY\r\n", exe);
  ASSERT_EQ(result.patches.size(), 2u);
  EXPECT_EQ(result.patches[1].status, PatchStatus::Applies);  // Y came from the first patch
  EXPECT_EQ(exe, bytes_of("aXZdef"));                         // in memory only
}

TEST(PatchCheck, ReportsTheFirstDifference) {
  Bytes exe = bytes_of("The door is locked.");
  const PatchCheck result = check("1\r\nDvere jsou zamceny\r\nThe door is LOCKED.\r\n", exe);
  ASSERT_EQ(result.patches.size(), 1u);
  // Counted from 0 within the text, unlike the position in the list: "The door is " has 12
  // characters, so the l of locked is at 12.
  EXPECT_EQ(result.patches[0].first_difference, 12);
  EXPECT_EQ(result.patches[0].found, 'l');
  EXPECT_EQ(result.patches[0].wanted, 'L');
}

TEST(PatchCheck, InvalidNumberStopsWithItsLine) {
  Bytes exe = bytes_of("abcdef");
  const PatchCheck result = check("1\r\nA\r\na\r\n\r\n12ab\r\nB\r\nb\r\n", exe);
  ASSERT_TRUE(result.list_error.has_value());
  EXPECT_EQ(result.list_error->line, 5);
  // The patch read before the error is kept; nothing after it is judged.
  EXPECT_EQ(result.patches.size(), 1u);
  EXPECT_FALSE(result.ok());
  const std::string text = format_patch_check(result);
  const std::size_t row = text.find("\n   5  ");
  // Must stop here on a miss: npos + 1 wraps to 0, and the code below would then cut out the first
  // line of the report instead.
  ASSERT_NE(row, std::string::npos) << text;
  const std::string line = text.substr(row + 1, text.find('\n', row + 1) - row - 1);
  EXPECT_NE(line.find("ERROR invalid position number"), std::string::npos) << line;
}

TEST(PatchCheck, BlankTailIsNamed) {
  Bytes exe = bytes_of("abcdef");
  const PatchCheck result = check("1\r\nA\r\na\r\n\r\n  \r\n", exe);
  ASSERT_EQ(result.patches.size(), 2u);
  // The blank tail counts as a second patch at position 0, which gives it the same status as a
  // written 0; the blank_tail flag is what tells the two apart.
  EXPECT_EQ(result.patches[1].status, PatchStatus::BeforeStart);
  EXPECT_TRUE(result.patches[1].blank_tail);
  EXPECT_EQ(result.patches[1].line, 4);  // the first blank line, not the one after them
  EXPECT_NE(
      format_patch_check(result).find("\n   4         0      0  ERROR blank lines after the last patch"),
      std::string::npos)
      << format_patch_check(result);
}

TEST(PatchCheck, EmptyListAndByte26) {
  Bytes exe = bytes_of("abcdef");
  // A list without patches is valid and leaves exe as it was, so the next check can use the same
  // bytes.
  EXPECT_TRUE(check("", exe).ok());
  const PatchCheck result = check(
      "1\r\nA\r\na\r\n\x1A"
      "0\r\n\r\n",
      exe);
  // Byte 26 ends the text, so the patch at position 0 behind it is never read. The literal is
  // split before that 0, which would otherwise count as a digit of the hex escape.
  EXPECT_EQ(result.patches.size(), 1u);
  EXPECT_TRUE(result.ok());
}

TEST(PatchCheck, SummaryCountsEachKind) {
  Bytes exe = bytes_of("abcdefgh");
  // In order: a matches and applies; b is neither x nor B, so the second does not apply; c is
  // already in place; of dx only the d matches, so the last applies partly.
  const PatchCheck result = check("1\r\nA\r\na\r\n2\r\nB\r\nx\r\n3\r\nc\r\nz\r\n4\r\nDE\r\ndx\r\n", exe);
  EXPECT_EQ(summary_line(result),
            "4 patches: 1 apply fully, 1 already applied, 1 apply partly, 1 do not apply, 0 errors");
}

}  // namespace
}  // namespace starcz::tool
