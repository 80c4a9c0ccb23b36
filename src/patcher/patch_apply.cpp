// One patch, compared and changed in the window of the executable.
#include "patcher/patch_apply.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "files/errors.h"

namespace starcz {
namespace {

struct Changed {
  std::size_t first;  // the first changed byte; equal to last when none
  std::size_t last;   // one past the last changed byte
};

std::uint64_t load(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The top bit of each byte of x that is zero, exactly.
std::uint64_t zero_bytes(std::uint64_t x) {
  constexpr std::uint64_t low7 = 0x7f7f7f7f7f7f7f7fULL;
  return ~(((x & low7) + low7) | x | low7);
}

// Of the eight bytes, the index in memory of the first and of the last
// whose top bit is set in marks (not 0).
std::size_t first_marked(std::uint64_t marks) {
  if constexpr (std::endian::native == std::endian::little) return std::countr_zero(marks) / 8;
  return std::countl_zero(marks) / 8;
}
std::size_t last_marked(std::uint64_t marks) {
  if constexpr (std::endian::native == std::endian::little) return 7 - std::countl_zero(marks) / 8;
  return 7 - std::countr_zero(marks) / 8;
}

// Each byte equal to e[i] and not to r[i] becomes r[i]. Eight bytes at a
// time: which bytes match is as good as random, and a branch per byte
// would mostly guess wrong.
Changed compare_and_change(unsigned char* bytes, const unsigned char* e, const unsigned char* r,
                           std::size_t count) {
  Changed changed{count, 0};
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const std::uint64_t b = load(bytes + i);
    const std::uint64_t ri = load(r + i);
    const std::uint64_t marks = zero_bytes(b ^ load(e + i)) & ~zero_bytes(b ^ ri);
    if (marks == 0) continue;
    const std::uint64_t next = b ^ ((b ^ ri) & ((marks >> 7) * 0xff));
    std::memcpy(bytes + i, &next, sizeof next);
    changed.first = std::min(changed.first, i + first_marked(marks));
    changed.last = i + last_marked(marks) + 1;
  }
  for (; i < count; ++i) {
    if (bytes[i] == e[i] && bytes[i] != r[i]) {
      bytes[i] = r[i];
      changed.first = std::min(changed.first, i);
      changed.last = i + 1;
    }
  }
  if (changed.last == 0) changed.first = 0;
  return changed;
}

}  // namespace

void apply_patch(ExeWindow& window, const Patch& patch, std::int64_t end) {
  const std::int64_t start = static_cast<std::int64_t>(patch.position) - 1;
  if (start < 0) throw std::invalid_argument("patch position before the first byte");
  const std::string& r = patch.replacement;
  const std::string& e = patch.expected;
  // Bytes without an expected counterpart never match: only the first
  // min(|R|, |E|) bytes can change.
  const std::int64_t stop =
      std::min({start + static_cast<std::int64_t>(std::min(r.size(), e.size())), end, window.end()});
  std::int64_t at = std::max(start, window.start());
  while (at < stop) {
    const std::span<unsigned char> bytes = window.bytes_at(at);
    // The file shrank under the patcher: the rest of its range is beyond the end.
    if (bytes.empty()) throw EInOutError(kReadBeyondEnd);
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(bytes.size()), stop - at));
    const std::size_t k0 = static_cast<std::size_t>(at - start);
    const unsigned char* rk = reinterpret_cast<const unsigned char*>(r.data()) + k0;
    const unsigned char* ek = reinterpret_cast<const unsigned char*>(e.data()) + k0;
    const Changed changed = compare_and_change(bytes.data(), ek, rk, count);
    if (changed.first < changed.last) {
      window.mark_changed(at + static_cast<std::int64_t>(changed.first), changed.last - changed.first);
    }
    at += static_cast<std::int64_t>(count);
  }
}

}  // namespace starcz
