// SHA-256 by the system's backend: the published test vectors, bytes added
// in any split, and a digest that starts afresh after finish().
#include "digest/sha256.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace starcz {
namespace {

std::string digest_of(const std::string& bytes) {
  Sha256 sha;
  sha.add(bytes.data(), bytes.size());
  return to_hex(sha.finish());
}

TEST(Sha256, KnownVectors) {
  const struct {
    const char* what;
    std::string bytes;
    const char* digest;
  } cases[] = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"896 bits",
       "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopq"
       "rstnopq"
       "rstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {"a million a", std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      // 55 and 56 bytes: the last that fit the length into the one block, and the first that do not.
      {"55 bytes", std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
      {"56 bytes", std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
      {"binary", std::string("\0\xff\x80\x01", 4),
       "6509423fd9da5c225d2f8619ffae394b40f9f7686fee55a38c54b1424ac65f46"},
  };
  for (const auto& c : cases) EXPECT_EQ(digest_of(c.bytes), c.digest) << c.what;
}

// Any split of the same bytes, across and within the 64-byte blocks.
TEST(Sha256, PiecesOfAnySizeGiveTheSameDigest) {
  std::string bytes(5000, '\0');
  unsigned state = 12345;
  for (char& b : bytes) {
    state = state * 1103515245 + 12345;
    b = static_cast<char>(state >> 16);
  }
  const std::string whole = digest_of(bytes);
  for (const std::size_t piece : {1, 3, 7, 63, 64, 65, 127, 1000, 4999}) {
    Sha256 sha;
    std::size_t at = 0;
    for (std::size_t n = piece; at < bytes.size(); n = n % 97 + piece) {  // the sizes vary too
      const std::size_t take = std::min(n, bytes.size() - at);
      sha.add(bytes.data() + at, take);
      sha.add(bytes.data() + at + take, 0);
      at += take;
    }
    EXPECT_EQ(to_hex(sha.finish()), whole) << "pieces from " << piece;
  }
}

TEST(Sha256, FinishStartsANewDigest) {
  Sha256 sha;
  sha.add("xyz", 3);
  sha.finish();
  sha.add("abc", 3);
  EXPECT_EQ(to_hex(sha.finish()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(to_hex(sha.finish()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Sha256, HexIsLowerCaseInByteOrder) {
  Sha256Digest digest{};
  for (std::size_t i = 0; i < digest.size(); ++i) digest[i] = static_cast<std::uint8_t>(i * 8 + 7);
  EXPECT_EQ(to_hex(digest), "070f171f272f373f474f575f676f777f878f979fa7afb7bfc7cfd7dfe7eff7ff");
}

}  // namespace
}  // namespace starcz
