// SHA-256 by the system's own code, never ours: Nettle on POSIX (linked in,
// with its run-time choice of the SHA instructions), CNG on Windows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace starcz {

using Sha256Digest = std::array<std::uint8_t, 32>;

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  // Bytes in order; any split of the same bytes gives the same digest.
  void add(const void* data, std::size_t size);
  // The digest of everything added since construction or the last finish();
  // the next add() starts a new one.
  Sha256Digest finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Lower-case hex, as sha256sum prints it.
std::string to_hex(const Sha256Digest& digest);

}  // namespace starcz
