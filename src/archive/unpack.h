// Takes the game archive apart into the working folder, which the run holds
// in memory: every entry whose name the package's data folder does not ship
// stands for its range of the old archive, and the header is saved as AA.tmp
// and star.cze. Nothing is written into the data folder.
#pragma once

#include <string>

#include "archive/old_archive.h"
#include "archive/progress.h"
#include "archive/working_folder.h"
#include "files/files.h"

namespace starcz {

// Throws EInOutError on the first failure. It opens `old` (taking the game's
// lock) and leaves it open for the rebuild, which reads every entry held in
// `work` through that one handle.
void UnpackArchive(files::FileSystem& fs, OldArchive& old, WorkingFolder& work, Progress& progress);

}  // namespace starcz
