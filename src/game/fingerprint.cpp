#include "game/fingerprint.h"

#include <memory>

#include "digest/sha256.h"

namespace starcz {

namespace {
// Large enough that the calls cost nothing beside the hashing, small enough
// to stay in the cache the hashing reads from.
constexpr std::size_t kBlock = 1024 * 1024;
}  // namespace

Fingerprint fingerprint_of(files::FileSystem& fs, const std::string& path) {
  files::File file = fs.open_text(path);
  Fingerprint result = fingerprint_of_open(file);
  file.close();
  return result;
}

Fingerprint fingerprint_of_open(files::File& file) {
  const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(kBlock);
  Sha256 sha;
  Fingerprint result;
  // Size and digest of the same bytes: those read, not a size asked apart.
  while (const std::size_t n = file.read_some_at(buffer.get(), kBlock, result.size)) {
    sha.add(buffer.get(), n);
    result.size += static_cast<std::int64_t>(n);
  }
  result.sha256 = to_hex(sha.finish());
  return result;
}

Fingerprint fingerprint_of_bytes(std::string_view bytes) {
  Sha256 sha;
  sha.add(bytes.data(), bytes.size());
  return {static_cast<std::int64_t>(bytes.size()), to_hex(sha.finish())};
}

std::string short_id(const Fingerprint& fingerprint) {
  return fingerprint.sha256.substr(0, 8);
}

}  // namespace starcz
