// The read-only attribute (attributes_win32.h).
#include "files/attributes_win32.h"

#include <windows.h>

#include "files/wide_win32.h"

namespace starcz::files {

bool read_only_attribute(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(wide_path(path).c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing file would
  // count as read-only.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

}  // namespace starcz::files
