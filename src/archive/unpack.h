// Takes the game archive apart into the working folder, keeping files that
// already stand there, and saves the header as AA.tmp and star.cze.
#pragma once

#include <string>

#include "archive/progress.h"
#include "files/files.h"

namespace starcz {

// dataDir ends in a separator. Throws EInOutError on the first failure.
void UnpackArchive(files::FileSystem& fs, const std::string& archivePath, const std::string& dataDir,
                   Progress& progress);

}  // namespace starcz
