// Fingerprints of game files read through the file layer (in memory): size
// and digest of every byte, whatever the blocks, the file opened read-only,
// and the layer's errors passed on with nothing left open.
#include "game/fingerprint.h"

#include <gtest/gtest.h>

#include <string>

#include "files/errors.h"
#include "test_layers/fault.h"
#include "test_layers/memory_files.h"

namespace starcz {
namespace {

std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 4096) & 0xff);
  return bytes;
}

TEST(Fingerprint, OfFilesThroughTheLayer) {
  const std::size_t mib = 1024 * 1024;
  const struct {
    const char* what;
    std::string content;
  } cases[] = {
      {"empty", ""},
      {"abc", "abc"},
      {"one block", pattern(mib)},
      {"one block and a byte", pattern(mib + 1)},
      {"blocks and a part", pattern(2 * mib + mib / 2 + 7)},
  };
  for (const auto& c : cases) {
    files::MemoryFileSystem memory;
    memory.put("/game/data/star.dat", c.content);
    const Fingerprint f = fingerprint_of(memory, "/game/data/star.dat");
    EXPECT_EQ(f, fingerprint_of_bytes(c.content)) << c.what;
    EXPECT_EQ(f.size, static_cast<std::int64_t>(c.content.size())) << c.what;
    EXPECT_EQ(memory.open_files(), 0) << c.what;
  }
}

TEST(Fingerprint, OfBytes) {
  EXPECT_EQ(fingerprint_of_bytes("abc"),
            (Fingerprint{3, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}));
  EXPECT_EQ(fingerprint_of_bytes(std::string("\0", 1)).size, 1);
}

// A game folder may be read-only (a CD copy, another user's): reading needs no write access.
TEST(Fingerprint, OfAReadOnlyFile) {
  files::MemoryFileSystem memory;
  memory.put("/game/star.exe", "abc");
  memory.set_read_only("/game/star.exe", true);
  EXPECT_EQ(fingerprint_of(memory, "/game/star.exe"), fingerprint_of_bytes("abc"));
}

TEST(Fingerprint, ErrorsOfTheLayerPassOn) {
  const struct {
    const char* what;
    long fail_at;  // the counted operation that fails: 1 the open, 2 the first read, ...
    int code;
  } cases[] = {
      {"open", 1, kAccessDenied},
      {"first read", 2, kSharingViolation},
      {"a later read", 4, 23},
      {"the close after the last read", 6, kAccessDenied},  // 3 blocks, then the read at the end
  };
  for (const auto& c : cases) {
    files::MemoryFileSystem memory;
    memory.put("/game/data/star.dat", pattern(3 * 1024 * 1024));
    files::FaultyFileSystem faulty(memory);
    faulty.arm(c.fail_at, c.code);
    try {
      fingerprint_of(faulty, "/game/data/star.dat");
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.code(), c.code) << c.what;
    }
    EXPECT_EQ(memory.open_files(), 0) << c.what;
  }
  files::MemoryFileSystem memory;
  memory.make_folder("/game");
  try {
    fingerprint_of(memory, "/game/star.exe");
    ADD_FAILURE() << "a missing file gave no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
  }
}

TEST(Fingerprint, ShortIdIsTheFirstEightDigits) {
  EXPECT_EQ(short_id(fingerprint_of_bytes("abc")), "ba7816bf");
  EXPECT_EQ(short_id(Fingerprint{}), "");
}

}  // namespace
}  // namespace starcz
