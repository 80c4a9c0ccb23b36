// One patch, compared and changed in the cached blocks of the executable.
#include "patcher/patch_apply.h"

#include <algorithm>
#include <stdexcept>

#include "files/errors.h"

namespace starcz {

void apply_patch(BlockCache& cache, const Patch& patch) {
  const std::int64_t start = static_cast<std::int64_t>(patch.position) - 1;
  if (start < 0) throw std::invalid_argument("patch position before the first byte");
  const std::string& r = patch.replacement;
  const std::string& e = patch.expected;
  for (std::size_t done = 0; done < r.size();) {
    const std::int64_t at = start + static_cast<std::int64_t>(done);
    const std::span<unsigned char> bytes = cache.bytes_at(at);
    if (bytes.empty()) throw EInOutError(kReadBeyondEnd);
    const std::size_t count = std::min(bytes.size(), r.size() - done);
    std::size_t first = count;
    std::size_t last = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t k = done + i;
      const unsigned char replacement = static_cast<unsigned char>(r[k]);
      if (k < e.size() && bytes[i] == static_cast<unsigned char>(e[k]) && bytes[i] != replacement) {
        bytes[i] = replacement;
        first = std::min(first, i);
        last = i + 1;
      }
    }
    if (first < last) cache.mark_changed(at + static_cast<std::int64_t>(first), last - first);
    done += count;
  }
}

}  // namespace starcz
