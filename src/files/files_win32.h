// The Win32 file system with its waits given, so that tests can see and
// steer the waiting out of brief refusals; native() waits with Sleep.
#pragma once

#include <memory>

#include "files/files.h"
#include "files/retry_win32.h"

namespace starcz::files {

std::unique_ptr<FileSystem> win32_file_system(Wait wait);

}  // namespace starcz::files
