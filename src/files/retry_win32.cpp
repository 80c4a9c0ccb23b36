// Brief refusals waited out (retry_win32.h).
#include "files/retry_win32.h"

namespace starcz::files {
namespace {

bool may_pass(DWORD code) {
  return code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

// Access denied for good: a read-only file or a folder stays so however long we wait.
bool denied_for_good(DWORD code, const std::wstring& path) {
  if (code != ERROR_ACCESS_DENIED) return false;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0;
}

}  // namespace

DWORD with_retries(const Wait& wait, const std::wstring& path, const std::function<DWORD()>& attempt) {
  for (int tries = 0;; ++tries) {
    const DWORD code = attempt();
    if (!may_pass(code) || tries == kRetries || denied_for_good(code, path)) return code;
    wait(kRetryStep * static_cast<unsigned>(tries + 1));
  }
}

}  // namespace starcz::files
