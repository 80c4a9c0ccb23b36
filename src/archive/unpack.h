// Takes the game archive apart into the working folder, keeping files that
// already stand there, and saves the header as AA.tmp and star.cze.
#pragma once

#include <string>

#include "archive/progress.h"
#include "archive/run_record.h"
#include "files/files.h"

namespace starcz {

// dataDir ends in a separator. Throws EInOutError on the first failure.
// The files it creates are recorded in `record`, which it begins.
void UnpackArchive(files::FileSystem& fs, const std::string& archivePath, const std::string& dataDir,
                   Progress& progress, RunRecord& record);
// The same with a record of its own, which stays in the folder.
void UnpackArchive(files::FileSystem& fs, const std::string& archivePath, const std::string& dataDir,
                   Progress& progress);

}  // namespace starcz
