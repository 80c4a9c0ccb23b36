// CNG's SHA-256 (bcrypt.dll, Windows Vista on). Only what Windows 7 has: no
// pseudo-handles of algorithms, no reusable hashes; the hash object is left
// to CNG to allocate, which Windows 7 allows.
#include <windows.h>
// After windows.h, which bcrypt.h needs.
#include <bcrypt.h>

#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

#include "digest/sha256.h"

namespace starcz {
namespace {

[[noreturn]] void fail(const char* call, NTSTATUS status) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(status));
  throw std::runtime_error(std::string("SHA-256: ") + call + " failed with status " + code);
}

void check(const char* call, NTSTATUS status) {
  if (!BCRYPT_SUCCESS(status)) fail(call, status);
}

// Opening the provider costs far more than a hash: once per process, and
// never closed, since a hash may still run while static objects go.
BCRYPT_ALG_HANDLE provider() {
  static const BCRYPT_ALG_HANDLE handle = [] {
    BCRYPT_ALG_HANDLE h = nullptr;
    check("BCryptOpenAlgorithmProvider",
          BCryptOpenAlgorithmProvider(&h, BCRYPT_SHA256_ALGORITHM, nullptr, 0));
    return h;
  }();
  return handle;
}

BCRYPT_HASH_HANDLE new_hash() {
  BCRYPT_HASH_HANDLE hash = nullptr;
  check("BCryptCreateHash", BCryptCreateHash(provider(), &hash, nullptr, 0, nullptr, 0, 0));
  return hash;
}

}  // namespace

struct Sha256::State {
  BCRYPT_HASH_HANDLE hash = nullptr;
  ~State() {
    if (hash != nullptr) BCryptDestroyHash(hash);
  }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  state_->hash = new_hash();
}

Sha256::~Sha256() = default;

void Sha256::add(const void* data, std::size_t size) {
  // BCryptHashData takes a ULONG count and a non-const pointer it only reads.
  auto* at = static_cast<PUCHAR>(const_cast<void*>(data));
  constexpr std::size_t kMost = std::numeric_limits<ULONG>::max() / 2 + 1;
  while (size > 0) {
    const std::size_t n = size < kMost ? size : kMost;
    check("BCryptHashData", BCryptHashData(state_->hash, at, static_cast<ULONG>(n), 0));
    at += n;
    size -= n;
  }
}

Sha256Digest Sha256::finish() {
  Sha256Digest digest{};
  check("BCryptFinishHash",
        BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
  // A finished hash takes no more data: the next digest needs a new one.
  BCryptDestroyHash(state_->hash);
  state_->hash = nullptr;
  state_->hash = new_hash();
  return digest;
}

}  // namespace starcz
