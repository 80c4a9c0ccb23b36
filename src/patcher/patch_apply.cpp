// One patch, compared and changed in the window of the executable.
#include "patcher/patch_apply.h"

#include <algorithm>
#include <stdexcept>

#include "files/errors.h"

namespace starcz {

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
    std::size_t first = count;
    std::size_t last = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (bytes[i] == ek[i] && bytes[i] != rk[i]) {
        bytes[i] = rk[i];
        first = std::min(first, i);
        last = i + 1;
      }
    }
    if (first < last) window.mark_changed(at + static_cast<std::int64_t>(first), last - first);
    at += static_cast<std::int64_t>(count);
  }
}

}  // namespace starcz
