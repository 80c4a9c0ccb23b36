// The executable patcher on small executables and lists in temp folders:
// what ends up in the file, and which error stops the run.
#include "patcher/patch_exe.h"

#include <gtest/gtest.h>

#include <random>

#include "files/errors.h"
#include "support/test_util.h"

namespace starcz {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

#ifdef _WIN32
constexpr int kSeekBeforeStart = 131;
#else
constexpr int kSeekBeforeStart = 22;
#endif

// A game folder with star.exe and an installer folder with alone/star.txt.
class PatchExeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(root_.path() / "game");
    fs::create_directories(root_.path() / "installer" / "alone");
  }
  fs::path exe() const { return root_.path() / "game" / "star.exe"; }
  fs::path list() const { return root_.path() / "installer" / "alone" / "star.txt"; }
  std::string exe_path() const { return root_.dir() + "game\\star.exe"; }
  std::string installer_dir() const { return root_.dir() + "installer\\"; }

  // Runs the patcher; returns the code of the error it raised, 0 when none.
  int patch(const std::string& exe_bytes, const std::string& list_bytes) {
    test::write_bytes(exe(), exe_bytes);
    test::write_bytes(list(), list_bytes);
    return run();
  }
  int run() {
    try {
      PatchExe(files::native(), exe_path(), installer_dir(), buffers_);
      return 0;
    } catch (const EInOutError& e) {
      return e.code();
    }
  }
  std::string patched() const { return test::read_bytes(exe()); }

  TempDir root_;
  PatchBuffers buffers_;
};

// The installer's sizes, and windows of a few bytes, so that the error tables
// also run with patches before and after the failing one in other windows.
const PatchBuffers kWindowShapes[] = {{}, {3, 2, 3}, {1, 1, 1}, {64, 4, 7}};

std::string shape_name(const PatchBuffers& b) {
  return " (window " + std::to_string(b.exe_window) + ", block " + std::to_string(b.exe_block) + ")";
}

TEST_F(PatchExeTest, OnlyMatchingBytesAreReplaced) {
  const std::string base = "0123456789abcdefKQMN-tail";
  const struct {
    const char* name;
    std::string list;
    std::string result;
  } cases[] = {
      {"partial match", "17\r\nWXYZ\r\nKLMN\r\n", "0123456789abcdefWQYZ-tail"},
      {"full match", "17\r\nWXYZ\r\nKQMN\r\n", "0123456789abcdefWXYZ-tail"},
      {"no match", "17\r\nWXYZ\r\nabcd\r\n", base},
      {"first byte", "1\r\nAB\r\n01\r\n", "AB23456789abcdefKQMN-tail"},
      {"last byte", "25\r\nL\r\nl\r\n", "0123456789abcdefKQMN-taiL"},
      {"replacement equal to expected", "17\r\nKQMN\r\nKQMN\r\n", base},
      {"expected longer than replacement", "17\r\nWX\r\nKQMNzzzz\r\n", "0123456789abcdefWXMN-tail"},
      {"replacement longer than expected", "17\r\nWXYZ\r\nKQ\r\n", "0123456789abcdefWXMN-tail"},
      {"expected line missing at the end", "17\r\nWXYZ", base},
      {"empty replacement", "17\r\n\r\nKQMN\r\n", base},
      {"empty replacement beyond the end", "1000\r\n\r\n\r\n", base},
      {"blanks count", "1\r\n  \r\n01\r\n3\r\nX \r\n2 \r\n", "  X3456789abcdefKQMN-tail"},
      {"hex and decimal positions", "$11\r\nW\r\nK\r\n0x12\r\nX\r\nQ\r\n+19\r\nY\r\nM\r\n",
       "0123456789abcdefWXYN-tail"},
      {"ends with byte 26", "17\r\nW\r\nK\r\n\x1a\r\n\r\n1\r\nA\r\n0\r\n", "0123456789abcdefWQMN-tail"},
      {"CR only", "17\rWXYZ\rKLMN\r1\rA\r0\r", "A123456789abcdefWQYZ-tail"},
      {"CR LF", "17\r\nWXYZ\r\nKLMN\r\n1\r\nA\r\n0\r\n", "A123456789abcdefWQYZ-tail"},
      // One single line: position 17, both texts empty.
      {"LF only", "17\nWXYZ\nKLMN\n1\nA\n0\n", base},
      // The empty line is the replacement, "0" the expected text, "2" the next position.
      {"empty line after the position", "1\r\n\r\n0\r\n2\r\nX\r\n1\r\n", "0X23456789abcdefKQMN-tail"},
      {"empty list", "", base},
      {"byte 26 first",
       "\x1a"
       "1\r\nA\r\n0\r\n",
       base},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(patch(base, c.list), 0) << c.name;
    EXPECT_EQ(patched(), c.result) << c.name;
  }
}

TEST_F(PatchExeTest, LaterPatchSeesTheEarlierResult) {
  // The second patch only matches "bz", which the first one wrote.
  EXPECT_EQ(patch("xyz", "1\r\nab\r\nxy\r\n2\r\nQR\r\nbz\r\n"), 0);
  EXPECT_EQ(patched(), "aQR");
  // The same byte changed twice in a row.
  EXPECT_EQ(patch("xyz", "2\r\n1\r\ny\r\n2\r\n2\r\n1\r\n2\r\n3\r\n3\r\n"), 0);
  EXPECT_EQ(patched(), "x2z");
}

TEST_F(PatchExeTest, SecondApplicationChangesNothing) {
  const std::string list = "3\r\nABC\r\ncde\r\n10\r\nxyz\r\njQl\r\n15\r\nP\r\no\r\n";
  ASSERT_EQ(patch("abcdefghijklmnop", list), 0);
  const std::string once = patched();
  EXPECT_EQ(once, "abABCfghixkzmnPp");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(patched(), once);
}

TEST_F(PatchExeTest, ReadBeyondTheEnd) {
  const struct {
    const char* name;
    std::string list;
    std::string result;
  } cases[] = {
      // Nothing of the failing patch is written; the earlier ones stay.
      {"position just past the end", "1\r\nA\r\n0\r\n11\r\nB\r\n?\r\n2\r\nC\r\n1\r\n", "A123456789"},
      {"position far past the end", "1\r\nA\r\n0\r\n5000\r\nBB\r\n??\r\n", "A123456789"},
      // The bytes before the end are handled, then the read fails.
      {"running over the end", "1\r\nA\r\n0\r\n8\r\nabcd\r\n7X9?\r\n", "A123456a8c"},
      {"running over the end, full match", "8\r\nabcdef\r\n789???\r\n", "0123456abc"},
  };
  for (const PatchBuffers& shape : kWindowShapes) {
    buffers_ = shape;
    for (const auto& c : cases) {
      EXPECT_EQ(patch("0123456789", c.list), kReadBeyondEnd) << c.name << shape_name(shape);
      EXPECT_EQ(patched(), c.result) << c.name << shape_name(shape);
    }
  }
}

TEST_F(PatchExeTest, PositionBeforeTheFirstByteFailsWithTheSeekError) {
  const struct {
    const char* name;
    std::string list;
  } cases[] = {
      {"zero with an empty replacement", "1\r\nA\r\n0\r\n0\r\n\r\n\r\n"},
      {"zero", "1\r\nA\r\n0\r\n0\r\nB\r\n1\r\n"},
      {"negative", "1\r\nA\r\n0\r\n-5\r\nB\r\n1\r\n"},
      {"$FFFFFFFF is -1", "1\r\nA\r\n0\r\n$FFFFFFFF\r\nB\r\n1\r\n"},
      {"smallest", "1\r\nA\r\n0\r\n-2147483648\r\nB\r\n1\r\n"},
      // Blank tail: every patch is applied, then the tail reads as position 0.
      {"blank tail", "1\r\nA\r\n0\r\n\r\n"},
      {"blank tail of blanks", "1\r\nA\r\n0\r\n  \r\n\t\r\n"},
  };
  for (const PatchBuffers& shape : kWindowShapes) {
    buffers_ = shape;
    for (const auto& c : cases) {
      EXPECT_EQ(patch("0123456789", c.list), kSeekBeforeStart) << c.name << shape_name(shape);
      EXPECT_EQ(patched(), "A123456789") << c.name << shape_name(shape);
    }
  }
}

// With windows of three bytes, the patches before the failing one are applied
// in every window, the failing one as far as it gets, and none after it,
// whichever windows they reach.
TEST_F(PatchExeTest, ErrorsStopEveryWindowAtTheSamePatch) {
  const std::string before = "9\r\nX\r\n8\r\n2\r\nY\r\n1\r\n";  // windows 2 and 0
  const std::string after = "1\r\nZ\r\n0\r\n10\r\nW\r\n9\r\n";  // windows 0 and 3
  const struct {
    const char* name;
    std::string failing;
    int code;
    std::string result;
  } cases[] = {
      {"invalid number", "1.5\r\nQ\r\n0\r\n", kInvalidNumericInput, "0Y234567X9"},
      {"position zero", "0\r\nQ\r\n0\r\n", kSeekBeforeStart, "0Y234567X9"},
      {"over the end in the last window", "10\r\nAB\r\n9?\r\n", kReadBeyondEnd, "0Y234567XA"},
      {"over the end from an earlier window", "6\r\nabcdef\r\n56789?\r\n", kReadBeyondEnd, "0Y234abcXe"},
      {"wholly beyond the end", "11\r\nA\r\n?\r\n", kReadBeyondEnd, "0Y234567X9"},
      {"end of the list", "\x1a", 0, "0Y234567X9"},
  };
  for (const PatchBuffers& shape : {PatchBuffers{4, 2, 3}, PatchBuffers{1, 1, 1}, PatchBuffers{}}) {
    buffers_ = shape;
    for (const auto& c : cases) {
      EXPECT_EQ(patch("0123456789", before + c.failing + after), c.code) << c.name << shape_name(shape);
      EXPECT_EQ(patched(), c.result) << c.name << shape_name(shape);
    }
  }
}

TEST_F(PatchExeTest, LfOnlyListWithAnInvalidFirstPositionFails) {
  EXPECT_EQ(patch("0123", "0\n1\nA\n0\n"), kSeekBeforeStart);
  EXPECT_EQ(patch("0123", "q\n1\nA\n0\n"), kInvalidNumericInput);
  EXPECT_EQ(patched(), "0123");
}

TEST_F(PatchExeTest, InvalidNumberStopsBeforeTheRest) {
  const char* const words[] = {"12ab", "1.5", "$", "-$10", "+", "-", "0x", "2147483648", "$123456789"};
  for (const PatchBuffers& shape : kWindowShapes) {
    buffers_ = shape;
    for (const char* word : words) {
      const std::string list = std::string("1\r\nA\r\n0\r\n") + word + "\r\nB\r\n1\r\n3\r\nC\r\n2\r\n";
      EXPECT_EQ(patch("0123", list), kInvalidNumericInput) << word << shape_name(shape);
      EXPECT_EQ(patched(), "A123") << word << shape_name(shape);
    }
  }
}

TEST_F(PatchExeTest, OpenFailuresOfTheExecutableComeFirst) {
  const struct {
    const char* name;
    bool exe_exists;
    bool exe_read_only;
    bool list_exists;
    int code;
  } cases[] = {
      {"missing executable", false, false, true, kFileNotFound},
      {"missing executable and list", false, false, false, kFileNotFound},
      {"read-only executable", true, true, true, kAccessDenied},
      {"read-only executable, missing list", true, true, false, kAccessDenied},
      {"missing list", true, false, false, kFileNotFound},
  };
  for (const auto& c : cases) {
    fs::remove(exe());
    fs::remove(list());
    if (c.exe_exists) test::write_bytes(exe(), "0123");
    if (c.exe_read_only) test::set_read_only(exe(), true);
    // An empty list: the executable must be writable even when nothing changes.
    if (c.list_exists) test::write_bytes(list(), "");
    EXPECT_EQ(run(), c.code) << c.name;
    if (c.exe_exists) {
      EXPECT_EQ(patched(), "0123") << c.name;
      test::set_read_only(exe(), false);
    }
  }
}

TEST_F(PatchExeTest, MissingFolders) {
  test::write_bytes(exe(), "0123");
  fs::remove_all(root_.path() / "installer" / "alone");
  EXPECT_EQ(run(), kInvalidFilename);

  try {
    PatchExe(files::native(), root_.dir() + "nogame\\star.exe", installer_dir());
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.code(), kInvalidFilename);
  }
}

TEST_F(PatchExeTest, ErrorTextsAreThoseOfTheTable) {
  test::write_bytes(exe(), "0123");
  test::write_bytes(list(), "1.5\r\nA\r\n0\r\n");
  try {
    PatchExe(files::native(), exe_path(), installer_dir());
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "Invalid numeric input");
  }
  test::write_bytes(list(), "5\r\nA\r\n0\r\n");
  try {
    PatchExe(files::native(), exe_path(), installer_dir());
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "Read beyond end of file");
  }
}

TEST_F(PatchExeTest, ListNameIsMatchedWithoutRegardToCase) {
  fs::remove_all(root_.path() / "installer" / "alone");
  fs::create_directory(root_.path() / "installer" / "ALONE");
  test::write_bytes(root_.path() / "installer" / "ALONE" / "Star.TXT", "2\r\nB\r\n1\r\n");
  test::write_bytes(exe(), "0123");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(patched(), "0B23");
}

// The patcher's result must be that of the byte-by-byte walk over each
// patch's range, also for long patches, overlaps and ranges over the end.
struct WalkCase {
  std::string exe;
  std::string list;
  std::string result;
  int error = 0;
};

// The executable's bytes are the first three of the alphabet, the
// replacements' all five.
WalkCase random_case(std::mt19937& random, bool long_patches, const std::string& alphabet = "abcde") {
  auto byte = [&](int n) { return alphabet[random() % static_cast<unsigned>(n)]; };
  const std::size_t size = long_patches ? 200000 : 2000;
  const int count = long_patches ? 8 : 30;
  WalkCase c;
  c.exe.resize(size);
  for (char& b : c.exe) b = byte(3);  // few letters make many matches
  c.result = c.exe;
  for (int i = 0; i < count; ++i) {
    const std::size_t length = long_patches ? 70000 + random() % 60000 : random() % 80;
    // Mostly inside the file; the last one anywhere, also over the end.
    const std::size_t room = i == count - 1 ? size + 100 : size - length + 1;
    const std::size_t start = random() % room;
    std::string r, e;
    for (std::size_t k = 0; k < length; ++k) r.push_back(byte(5));
    const std::size_t e_length = random() % 8 == 0 ? length / 2 : length;
    for (std::size_t k = 0; k < e_length; ++k) {
      e.push_back(random() % 3 == 0 ? c.result[std::min(start + k, size - 1)] : byte(3));
    }
    c.list += std::to_string(start + 1) + "\r\n" + r + "\r\n" + e + "\r\n";
    for (std::size_t k = 0; k < r.size() && c.error == 0; ++k) {
      if (start + k >= size) {
        c.error = kReadBeyondEnd;
      } else if (k < e.size() && c.result[start + k] == e[k]) {
        c.result[start + k] = r[k];
      }
    }
    if (c.error != 0) break;
  }
  return c;
}

TEST_F(PatchExeTest, MatchesTheByteByByteWalk) {
  std::mt19937 random(12345);
  for (int round = 0; round < 32; ++round) {
    // Long patches cross the patcher's block size.
    const WalkCase c = random_case(random, round >= 30);
    EXPECT_EQ(patch(c.exe, c.list), c.error) << round;
    EXPECT_TRUE(patched() == c.result) << round;
  }
}

// Bytes whose top bit or low bits differ in one place only, for the
// comparison of several bytes at once.
TEST_F(PatchExeTest, MatchesTheByteByByteWalkForEveryKindOfByte) {
  const std::string alphabets[] = {std::string("\x80\x00\xff\x7f\x01", 5),
                                   std::string("\xfe\xff\x7e\x7f\x00", 5)};
  std::mt19937 random(2468);
  for (const std::string& alphabet : alphabets) {
    for (int round = 0; round < 16; ++round) {
      const WalkCase c = random_case(random, false, alphabet);
      EXPECT_EQ(patch(c.exe, c.list), c.error) << round;
      EXPECT_TRUE(patched() == c.result) << round;
    }
  }
}

// Tiny blocks and list buffers, so that patches cross blocks and lines cross
// buffer edges.
TEST_F(PatchExeTest, SmallBuffersGiveTheSameResult) {
  const PatchBuffers shapes[] = {{5, 1},  {5, 7},     {1, 64},   {3, 4096},
                                 {7, 13}, {5, 1, 50}, {5, 7, 7}, {3, 64, 333}};
  std::mt19937 random(777);
  for (int round = 0; round < 10; ++round) {
    const WalkCase c = random_case(random, false);
    for (const PatchBuffers& shape : shapes) {
      test::write_bytes(exe(), c.exe);
      test::write_bytes(list(), c.list);
      int error = 0;
      try {
        PatchExe(files::native(), exe_path(), installer_dir(), shape);
      } catch (const EInOutError& e) {
        error = e.code();
      }
      const std::string name = std::to_string(round) + " " + std::to_string(shape.list_buffer) + "/" +
                               std::to_string(shape.exe_block) + "/" + std::to_string(shape.exe_window);
      EXPECT_EQ(error, c.error) << name;
      EXPECT_TRUE(patched() == c.result) << name;
    }
  }
}

// Patches of 70-130 kB over windows smaller than them.
TEST_F(PatchExeTest, LongPatchesAcrossWindows) {
  std::mt19937 random(4242);
  for (int round = 0; round < 2; ++round) {
    const WalkCase c = random_case(random, true);
    for (const PatchBuffers& shape : {PatchBuffers{4096, 4096, 50000}, PatchBuffers{65536, 65536, 65536}}) {
      buffers_ = shape;
      EXPECT_EQ(patch(c.exe, c.list), c.error) << round << shape_name(shape);
      EXPECT_TRUE(patched() == c.result) << round << shape_name(shape);
    }
  }
}

}  // namespace
}  // namespace starcz
