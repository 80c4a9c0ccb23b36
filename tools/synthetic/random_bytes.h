// Bytes from a seeded generator, the same on every system: the content of
// synthetic entries, executables and translated files.
#pragma once

#include <cstddef>
#include <random>
#include <string>

namespace starcz::test {

inline std::string random_bytes(std::mt19937& rng, std::size_t size) {
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  return bytes;
}

}  // namespace starcz::test
