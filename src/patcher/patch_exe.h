// Patches texts inside the game's executable in place from the patch list.
#pragma once

#include <string>

#include "files/files.h"

namespace starcz {

// installerDir ends in a separator; the list is installerDir + "alone\star.txt".
// Throws EInOutError on the first failure; earlier patches stay applied.
void PatchExe(files::FileSystem& fs, const std::string& exePath, const std::string& installerDir);

}  // namespace starcz
