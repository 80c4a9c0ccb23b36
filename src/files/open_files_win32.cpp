#include "files/open_files.h"

namespace starcz::files {

// Handles, not the C runtime's descriptors: a process may hold millions.
std::size_t open_files_allowed() {
  return 1 << 16;
}

}  // namespace starcz::files
