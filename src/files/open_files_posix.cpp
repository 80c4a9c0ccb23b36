/*
 * Asks the system afresh on each call, so a changed limit shows in the next answer.
 */
#include <sys/resource.h>

#include <limits>

#include "files/open_files.h"

namespace starcz::files {

std::size_t open_files_allowed() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 256;  // the smallest usual default (macOS)
  // Clamped before the cast, which would cut a value wider than size_t.
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > std::numeric_limits<std::size_t>::max()) {
    return std::numeric_limits<std::size_t>::max();
  }
  return static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace starcz::files
