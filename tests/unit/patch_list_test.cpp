// The patch-list reader: position words, line ends, the end of the list and
// the texts taken byte for byte, read from bytes in memory.
#include "patcher/patch_list.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "files/byte_source.h"

namespace starcz {
namespace {

using files::StringSource;

struct Read {
  std::vector<Patch> patches;
  int error = 0;  // code of the error that stopped the reading, 0 when none
  long error_line = 0;
};

// Reads the whole list the way the patcher does: next() while not at_end().
Read read_list(const std::string& bytes, std::size_t buffer_size = 64 * 1024) {
  StringSource list(bytes);
  PatchListReader reader(list, buffer_size);
  Read result;
  try {
    while (!reader.at_end()) result.patches.push_back(reader.next());
  } catch (const InvalidPosition& e) {
    result.error = e.code();
    result.error_line = e.line();
  }
  return result;
}

// The list read with the usual buffer and with buffers of a few bytes, so
// that a line end, a byte 26 or a whole line falls at every place of a refill.
void expect_patches(const std::string& what, const std::string& list, const std::vector<Patch>& patches) {
  for (const std::size_t buffer : {std::size_t{64 * 1024}, std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
    const std::string name = what + " (buffer " + std::to_string(buffer) + ")";
    const Read r = read_list(list, buffer);
    ASSERT_EQ(r.error, 0) << name;
    ASSERT_EQ(r.patches.size(), patches.size()) << name;
    for (std::size_t i = 0; i < patches.size(); ++i) {
      EXPECT_EQ(r.patches[i].position, patches[i].position) << name << " #" << i;
      EXPECT_EQ(r.patches[i].replacement, patches[i].replacement) << name << " #" << i;
      EXPECT_EQ(r.patches[i].expected, patches[i].expected) << name << " #" << i;
    }
  }
}

TEST(ParsePosition, ValidWords) {
  const struct {
    const char* word;
    std::int32_t value;
  } cases[] = {
      {"1234", 1234},
      {"+1234", 1234},
      {"-1234", -1234},
      {"0", 0},
      {"-0", 0},
      {"001234", 1234},
      {"$4D2", 1234},
      {"$4d2", 1234},
      {"0x4d2", 1234},
      {"0X4D2", 1234},
      {"x4D2", 1234},
      {"X4D2", 1234},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"$7FFFFFFF", INT32_MAX},
      {"$80000000", INT32_MIN},
      {"$FFFFFFFF", -1},
      {"0xffffffff", -1},
      {"$0", 0},
      // Leading zeros are not significant digits.
      {"$00000000FFFFFFFF", -1},
      {"0x0000000001", 1},
  };
  for (const auto& c : cases) {
    const std::optional<std::int32_t> value = parse_position(c.word);
    ASSERT_TRUE(value.has_value()) << c.word;
    EXPECT_EQ(*value, c.value) << c.word;
  }
}

TEST(ParsePosition, InvalidWords) {
  const char* const cases[] = {
      "",    "12ab",       "1.5",         "$",           "-$10",       "+$10", "+",
      "-",   "+-1",        "--1",         "0x",          "0X",         "x",    "X",
      "$G",  "0x-1",       "$-1",         "1x",          "1$",         "0x$1", "$0x1",
      "1e3", "2147483648", "-2147483649", "99999999999", "$123456789", "$ 1",  "\xef\xbc\x91",
      "1,5", "0b101",
  };
  for (const char* word : cases) EXPECT_FALSE(parse_position(word).has_value()) << word;
}

// Whole position lines, followed by a replacement and an expected line.
TEST(PatchListReader, PositionLines) {
  const struct {
    std::string line;
    std::int32_t position;
  } cases[] = {
      {"1234", 1234},
      {"  1234", 1234},
      {"\t \x01\x1f"
       "1234",
       1234},
      {"+1234", 1234},
      {"1234 word", 1234},
      {"1234\tword more words", 1234},
      {"1234\x01tail", 1234},
      {"$4D2", 1234},
      {"0x4d2", 1234},
      {"x4D2", 1234},
      {"X4D2", 1234},
      {"0X4D2", 1234},
      {"-2147483648", INT32_MIN},
      {"$FFFFFFFF", -1},
      // Empty and blank lines before the number are skipped.
      {"\r\n\r\n   \r\n1234", 1234},
      {"\r\r\r1234", 1234},
      // Only the first 32 bytes of a word count; the 33rd and after are ignored.
      {std::string(29, '0') + "1234", 123},
      {std::string(28, '0') + "1234", 1234},
      {std::string(28, '0') + "1234junk", 1234},
  };
  for (const auto& c : cases) {
    const Read r = read_list(c.line + "\r\nRR\r\nEE");
    ASSERT_EQ(r.error, 0) << c.line;
    ASSERT_EQ(r.patches.size(), 1u) << c.line;
    EXPECT_EQ(r.patches[0].position, c.position) << c.line;
    EXPECT_EQ(r.patches[0].replacement, "RR") << c.line;
    EXPECT_EQ(r.patches[0].expected, "EE") << c.line;
  }
}

TEST(PatchListReader, InvalidPositionLines) {
  const char* const cases[] = {
      "12ab", "1.5", "$", "-$10", "+", "-", "0x", "2147483648", "$123456789", "12ab 17",
  };
  for (const char* line : cases) {
    const Read r = read_list(std::string("1\r\nA\r\nA\r\n") + line + "\r\nRR\r\nEE\r\n");
    EXPECT_EQ(r.error, kInvalidNumericInput) << line;
    EXPECT_EQ(r.error_line, 4) << line;
    EXPECT_EQ(r.patches.size(), 1u) << line;
  }
}

TEST(PatchListReader, InvalidPositionCarriesTheTableText) {
  StringSource list("1.5\r\nA\r\nB");
  PatchListReader reader(list);
  try {
    reader.next();
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.code(), 106);
    EXPECT_STREQ(e.what(), "Invalid numeric input");
  }
}

TEST(PatchListReader, InvalidPositionIsRaisedAfterItsLineWasSkipped) {
  StringSource list("12ab 99\r\n7\r\nA\r\nB");
  PatchListReader reader(list);
  EXPECT_THROW(reader.next(), InvalidPosition);
  EXPECT_EQ(reader.line(), 2);
  // The "99" after the bad word was skipped with its line, so the next
  // reading starts at the line after it.
  const Patch p = reader.next();
  EXPECT_EQ(p.position, 7);
  EXPECT_EQ(p.replacement, "A");
  EXPECT_EQ(p.expected, "B");
}

TEST(PatchListReader, LineEnds) {
  const struct {
    const char* name;
    std::string list;
    std::vector<Patch> patches;
  } cases[] = {
      {"CR LF", "17\r\nWXYZ\r\nKLMN\r\n5\r\nab\r\ncd\r\n", {{17, "WXYZ", "KLMN"}, {5, "ab", "cd"}}},
      {"CR only", "17\rWXYZ\rKLMN\r5\rab\rcd\r", {{17, "WXYZ", "KLMN"}, {5, "ab", "cd"}}},
      {"mixed", "17\rWXYZ\r\nKLMN\r5\r\nab\rcd", {{17, "WXYZ", "KLMN"}, {5, "ab", "cd"}}},
      {"no end after the last line", "17\r\nWXYZ\r\nKLMN", {{17, "WXYZ", "KLMN"}}},
      // LF alone ends nothing: the whole list is one position line.
      {"LF only", "17\nWXYZ\nKLMN\n5\nab\ncd\n", {{17, "", ""}}},
      {"LF inside a text", "1\r\nA\nB\r\n\nC\r\n", {{1, "A\nB", "\nC"}}},
      {"only one LF belongs to the CR", "1\r\n\nX\r\n\n\nY", {{1, "\nX", "\n\nY"}}},
      {"LF CR is no line end pair", "1\n\rA\rB", {{1, "A", "B"}}},
      // An empty line after the position is an empty replacement.
      {"empty replacement", "5\r\n\r\nAB\r\n", {{5, "", "AB"}}},
      {"empty texts", "5\r\n\r\n\r\n", {{5, "", ""}}},
  };
  for (const auto& c : cases) expect_patches(c.name, c.list, c.patches);
}

TEST(PatchListReader, EndOfList) {
  const struct {
    const char* name;
    std::string list;
    std::vector<Patch> patches;
  } cases[] = {
      {"empty", "", {}},
      {"byte 26 first",
       "\x1a"
       "1\r\nA\r\nB\r\n",
       {}},
      {"byte 26 after the last line end", "1\r\nA\r\nB\r\n\x1a\r\n\r\n9\r\nC\r\nD", {{1, "A", "B"}}},
      {"byte 26 ends the expected line",
       "1\r\nA\r\nB\x1a"
       "C\r\n",
       {{1, "A", "B"}}},
      {"byte 26 cuts the replacement",
       "1\r\nAB\x1a"
       "CD\r\nEF",
       {{1, "AB", ""}}},
      {"byte 26 ends the number",
       "12\x1a"
       "34\r\nA\r\nB",
       {{12, "", ""}}},
      {"cut after the replacement", "3\r\nAB", {{3, "AB", ""}}},
      {"cut after the position", "3", {{3, "", ""}}},
      // Blank tail: the end of the list met while looking for the number
      // gives position 0, which is no number error.
      {"blank tail", "1\r\nA\r\nB\r\n\r\n", {{1, "A", "B"}, {0, "", ""}}},
      {"blank tail of blanks", "1\r\nA\r\nB\r\n  \t\r\n \r\n", {{1, "A", "B"}, {0, "", ""}}},
      {"blank tail ended by 26",
       "1\r\nA\r\nB\r\n \x1a"
       "5\r\nC\r\nD",
       {{1, "A", "B"}, {0, "", ""}}},
  };
  for (const auto& c : cases) expect_patches(c.name, c.list, c.patches);
}

TEST(PatchListReader, TextsAreTakenByteForByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    if (b != 13 && b != 26) all.push_back(static_cast<char>(b));
  }
  const Read r = read_list("1\r\n  lead and trail \t \r\n" + all + "\r\n");
  ASSERT_EQ(r.patches.size(), 1u);
  EXPECT_EQ(r.patches[0].replacement, "  lead and trail \t ");
  EXPECT_EQ(r.patches[0].expected, all);
}

TEST(PatchListReader, LineNumbersCountCrLineEnds) {
  const Read r = read_list("\r\n1\r\nA\r\nB\r\n$10\rC\rD\r\n\r\n  7 x\r\nE\r\nF\r\n0q\r\n");
  ASSERT_EQ(r.patches.size(), 3u);
  EXPECT_EQ(r.patches[0].line, 2);
  EXPECT_EQ(r.patches[1].line, 5);
  EXPECT_EQ(r.patches[2].line, 9);
  EXPECT_EQ(r.error, kInvalidNumericInput);
  EXPECT_EQ(r.error_line, 12);
}

// The buffer boundary may fall anywhere, also between a CR and its LF.
TEST(PatchListReader, SameResultForEveryBufferSize) {
  std::string list = "\r\n  17 note\r\nWXYZ\r\nKLMN\r5\rab\n\rcd\r\n$FF\r\n";
  list += std::string(100, 'L') + "\r\n" + std::string(70, 'M') + "\r\n9\r\n\r\n \r\n\r\n\r\n";
  const Read reference = read_list(list);
  ASSERT_EQ(reference.patches.size(), 5u);
  for (std::size_t size : {1u, 2u, 3u, 5u, 7u, 16u}) {
    const Read r = read_list(list, size);
    ASSERT_EQ(r.patches.size(), reference.patches.size()) << size;
    for (std::size_t i = 0; i < r.patches.size(); ++i) {
      EXPECT_EQ(r.patches[i].position, reference.patches[i].position) << size << " #" << i;
      EXPECT_EQ(r.patches[i].replacement, reference.patches[i].replacement) << size << " #" << i;
      EXPECT_EQ(r.patches[i].expected, reference.patches[i].expected) << size << " #" << i;
      EXPECT_EQ(r.patches[i].line, reference.patches[i].line) << size << " #" << i;
    }
  }
}

}  // namespace
}  // namespace starcz
