// Copying a tree over another (tree_copy.h).
#include "e2e/tree_copy.h"

namespace starcz::test {

namespace fs = std::filesystem;

// Recreates each folder under the destination and replaces the files there, keeping those the
// source lacks.
void copy_over(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const auto& e : fs::recursive_directory_iterator(from)) {
    const fs::path target = to / fs::relative(e.path(), from);
    if (e.is_directory()) {
      fs::create_directories(target);
    } else {
      // A missing target is no error here, while copy_file would throw on an existing one.
      fs::remove(target);
      fs::copy_file(e.path(), target);
    }
  }
}

}  // namespace starcz::test
