// Nettle's SHA-256. Debian's build picks the compression function at run
// time (SHA-NI where the processor has it), also when linked statically.
#include <nettle/sha2.h>
#include <nettle/version.h>

#include "digest/sha256.h"

namespace starcz {

struct Sha256::State {
  sha256_ctx context;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  sha256_init(&state_->context);
}

Sha256::~Sha256() = default;

void Sha256::add(const void* data, std::size_t size) {
  if (size == 0) return;
  sha256_update(&state_->context, size, static_cast<const std::uint8_t*>(data));
}

Sha256Digest Sha256::finish() {
  Sha256Digest digest{};
  // Nettle 4 dropped the length argument: the digest is always whole.
#if NETTLE_VERSION_MAJOR >= 4
  sha256_digest(&state_->context, digest.data());
#else
  sha256_digest(&state_->context, digest.size(), digest.data());
#endif
  // sha256_digest has set the context up for the next digest already.
  return digest;
}

}  // namespace starcz
