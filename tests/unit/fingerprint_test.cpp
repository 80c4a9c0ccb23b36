// Fingerprints of game files read through the file layer: size and both
// digests of every byte, whatever the blocks and the threads, the pieces'
// digest as the documented sha256sum line gives it, the file opened
// read-only, and the layer's errors passed on with nothing left open.
#include "game/fingerprint.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "files/errors.h"
#include "support/test_util.h"
#include "test_layers/fault.h"
#include "test_layers/memory_files.h"

namespace starcz {

// A failed comparison shows the digests, not the bytes of the object.
void PrintTo(const Fingerprint& f, std::ostream* out) {
  *out << "{" << f.size << ", \"" << f.sha256 << "\", \"" << f.pieces << "\"}";
}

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
  // The pieces' digest of "abc": that of the line sha256sum prints of its one piece.
  EXPECT_EQ(
      fingerprint_of_bytes("abc"),
      (Fingerprint{3, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
                   fingerprint_of_bytes("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\n",
                                        {true, false, false})
                       .sha256}));
  EXPECT_EQ(fingerprint_of_bytes(std::string("\0", 1)).size, 1);
}

// As docs/GAME_VERSIONS.md tells a person to check it:
//   split -b 256K -d -a 3 FILE piece. && sha256sum piece.* | cut -d' ' -f1 | sha256sum
TEST(Fingerprint, PiecesDigestIsTheOneTheGuideGives) {
  const std::string bytes = pattern(2621447);  // ten pieces and 7 bytes
  const Fingerprint f = fingerprint_of_bytes(bytes);
  EXPECT_EQ(f.sha256, "32b4c53cc22f18f501a7b70eef3f41e7f1f5cc4b5453e80b62717dc86d98f24e");
  EXPECT_EQ(f.pieces, "10abd29a081dfef73915242f9a7eaf4690f1719ba3d0f9cc0368f702b3d1a65a");
  // No pieces: the digest of no lines.
  EXPECT_EQ(fingerprint_of_bytes("").pieces,
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// Every way of taking a fingerprint gives the same digests: in order or on
// all cores, of a file on disk or of bytes in memory, one digest or both.
TEST(Fingerprint, EveryWayOfTakingItAgrees) {
  const std::size_t sizes[] = {0, 1, kPieceSize - 1, kPieceSize, kPieceSize + 1, 5 * kPieceSize + 12345};
  const Digests ways[] = {{true, true, false},
                          {true, true, true},
                          {false, true, false},
                          {false, true, true},
                          {true, false, true}};
  for (const std::size_t size : sizes) {
    const std::string bytes = pattern(size);
    const Fingerprint want = fingerprint_of_bytes(bytes);
    test::TempDir dir;
    test::write_bytes(dir.path() / "star.dat", bytes);
    for (const Digests& way : ways) {
      const std::string what = std::to_string(size) + " bytes, whole " + std::to_string(way.whole) +
                               ", pieces " + std::to_string(way.pieces) + ", all cores " +
                               std::to_string(way.side_by_side);
      for (const Fingerprint& got :
           {fingerprint_of(files::native(), dir.dir() + "star.dat", way), fingerprint_of_bytes(bytes, way)}) {
        EXPECT_EQ(got.size, want.size) << what;
        EXPECT_EQ(got.sha256, way.whole ? want.sha256 : "") << what;
        EXPECT_EQ(got.pieces, way.pieces ? want.pieces : "") << what;
      }
    }
    // Several at once, their pieces shared out together, each gets its own.
    files::File file = files::native().open_text(dir.dir() + "star.dat");
    const std::string other = pattern(size + 3 * kPieceSize / 2);
    const std::vector<Fingerprint> together = fingerprints_of({{&file, {}, {false, true, true}},
                                                               {nullptr, other, {false, true, true}},
                                                               {nullptr, bytes, {true, true, true}}});
    EXPECT_EQ(together[0], (Fingerprint{want.size, "", want.pieces})) << size;
    EXPECT_EQ(together[1], fingerprint_of_bytes(other, {false, true, false})) << size;
    EXPECT_EQ(together[2], want) << size;
    file.close();
    FingerprintInOrder split;
    for (std::size_t at = 0; at < size; at += 100003)
      split.add(bytes.data() + at, std::min<std::size_t>(100003, size - at));
    EXPECT_EQ(split.finish(), want) << size << " bytes, added in pieces of another size";
  }
}

// A file that grows or shrinks while its pieces are taken: size and digest
// are still those of one reading of its bytes, never a mix.
TEST(Fingerprint, AFileChangedWhileItsPiecesAreTakenIsReadAgainInOrder) {
  const std::string before = pattern(1000);
  for (const std::string& after : {pattern(1000) + "more", pattern(400)}) {
    files::MemoryFileSystem memory;
    memory.put("/game/data/star.dat", before);
    files::FaultyFileSystem faulty(memory);
    files::File file = faulty.open_text("/game/data/star.dat");
    // Changed at the first read, once the size was asked for.
    int calls = 0;
    bool changed = false;
    faulty.watch([&](long, char) {
      if (++calls == 2) {
        memory.put("/game/data/star.dat", after);
        changed = true;
      }
      return 0;
    });
    const Fingerprint got = fingerprint_of_open(file, {false, true, true});
    EXPECT_TRUE(changed);
    EXPECT_EQ(got, fingerprint_of_bytes(after, {false, true, false})) << after.size();
    file.close();
  }
}

TEST(Fingerprint, SameFile) {
  const Fingerprint both = fingerprint_of_bytes("abc");
  const Fingerprint whole{3, both.sha256, ""};
  const Fingerprint pieces{3, "", both.pieces};
  const Fingerprint other = fingerprint_of_bytes("abd");
  const struct {
    const char* what;
    Fingerprint a, b;
    bool same;
  } cases[] = {
      {"both digests", both, both, true},
      {"the whole digest alone", whole, both, true},
      {"the pieces' alone", pieces, both, true},
      {"no digest in common", whole, pieces, false},
      {"other bytes", other, both, false},
      {"the pieces' decide where both have them", {3, both.sha256, other.pieces}, both, false},
      {"another size", {4, both.sha256, both.pieces}, both, false},
      {"no digests at all", Fingerprint{3, "", ""}, Fingerprint{3, "", ""}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(same_file(c.a, c.b), c.same) << c.what;
    EXPECT_EQ(same_file(c.b, c.a), c.same) << c.what;
  }
  // The pieces' alone where every listed one has them, the whole digest else.
  EXPECT_FALSE(digests_to_tell({&both, &pieces}, true).whole);
  EXPECT_TRUE(digests_to_tell({&both, &whole}, true).whole);
  EXPECT_TRUE(digests_to_tell({&both}, true).side_by_side);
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
      {"the close after the last read", -1, kAccessDenied},  // found by counting
  };
  for (const auto& c : cases) {
    files::MemoryFileSystem memory;
    memory.put("/game/data/star.dat", pattern(3 * 1024 * 1024));
    files::FaultyFileSystem faulty(memory);
    long fail_at = c.fail_at;
    if (fail_at < 0) {
      fingerprint_of(faulty, "/game/data/star.dat");
      fail_at = faulty.operations();
    }
    faulty.arm(fail_at, c.code);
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

// The pieces' reads fail on the threads that take them: the layer's error
// comes out as it is. (One piece, so that the counting layer is used by
// one thread.)
TEST(Fingerprint, AFailedReadOfAPieceOnAllCoresPassesOn) {
  for (const long fail_at : {2L, 3L}) {  // the size asked for, the piece's read
    files::MemoryFileSystem memory;
    memory.put("/game/data/star.dat", pattern(1000));
    files::FaultyFileSystem faulty(memory);
    files::File file = faulty.open_text("/game/data/star.dat");
    faulty.arm(fail_at - 1, kSharingViolation);
    try {
      fingerprint_of_open(file, {false, true, true});
      ADD_FAILURE() << fail_at << ": no error";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.code(), kSharingViolation) << fail_at;
    }
  }
}

TEST(Fingerprint, ShortIdIsTheFirstEightDigits) {
  EXPECT_EQ(short_id(fingerprint_of_bytes("abc")), "ba7816bf");
  EXPECT_EQ(short_id(Fingerprint{}), "");
}

}  // namespace
}  // namespace starcz
