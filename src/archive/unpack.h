// Takes the game archive apart into the working folder, keeping files that
// already stand there, and saves the header as AA.tmp and star.cze.
#pragma once

#include <string>

#include "archive/old_archive.h"
#include "archive/progress.h"
#include "archive/run_record.h"
#include "files/files.h"

namespace starcz {

// dataDir ends in a separator. Throws EInOutError on the first failure.
// The files it creates are recorded in `record`, which it begins. It opens
// `old` (taking the game's lock) and leaves it open for the rebuild; every
// read of the archive goes through that one handle.
void UnpackArchive(files::FileSystem& fs, OldArchive& old, const std::string& dataDir, Progress& progress,
                   RunRecord& record);
// The same on the archive at a path, closed at the end.
void UnpackArchive(files::FileSystem& fs, const std::string& archivePath, const std::string& dataDir,
                   Progress& progress, RunRecord& record);
// The same with a record of its own, which stays in the folder.
void UnpackArchive(files::FileSystem& fs, const std::string& archivePath, const std::string& dataDir,
                   Progress& progress);

}  // namespace starcz
