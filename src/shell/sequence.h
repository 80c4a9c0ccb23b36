// The install sequence that the Start button runs, written against the
// window operations so that any front end (or none) can host it.
#pragma once

#include <string>

#include "files/files.h"
#include "program/installer_folders.h"
#include "shell/window_ops.h"

namespace starcz {

enum class InstallResult { Completed, WrongGameFolder };

// What a front end's Button1Click runs: the folders are worked out from the
// running program. Any error raised by a stage leaves this function unchanged
// for the front end to show; nothing is rolled back.
InstallResult run_install(files::FileSystem& fs, const std::string& GameDir, WindowOps& window);

// The same with the folders given (tests and tools).
InstallResult run_install(files::FileSystem& fs, const std::string& GameDir, const InstallerFolders& folders,
                          WindowOps& window);

}  // namespace starcz
