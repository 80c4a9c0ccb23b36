// Patches texts inside the game's executable in place from the patch list.
#pragma once

#include <cstddef>
#include <string>

#include "files/files.h"

namespace starcz {

// The sizes the patcher reads in. The installer keeps the defaults; tests
// take tiny ones to put buffer, block and window edges everywhere.
struct PatchBuffers {
  std::size_t list_buffer = 16 * 1024;
  std::size_t exe_block = 64 * 1024;
  std::size_t exe_window = 1024 * 1024;  // the part of the executable held at once
};

// installerDir ends in a separator; the list is installerDir + "alone\star.txt".
// Throws EInOutError on the first failure; earlier patches stay applied.
void PatchExe(files::FileSystem& fs, const std::string& exePath, const std::string& installerDir,
              const PatchBuffers& buffers = {});

}  // namespace starcz
