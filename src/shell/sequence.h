// The install sequence that the Start button runs, written against the
// window operations so that any front end (or none) can host it.
#pragma once

#include <string>

#include "files/files.h"
#include "program/installer_folders.h"
#include "shell/window_ops.h"

namespace starcz {

enum class InstallResult {
  Completed,
  WrongGameFolder,
  AlreadyInstalled,  // the package's translation is in; the player kept it
  Restored,          // the original game is back
  AlreadyOriginal,   // a restore found nothing to put back
};

// What a front end's Button1Click runs: the folders are worked out from the
// running program. Any error raised by a stage leaves this function unchanged
// for the front end to show; nothing is rolled back.
InstallResult run_install(files::FileSystem& fs, const std::string& GameDir, WindowOps& window);

// The same with the folders given (tests and tools).
InstallResult run_install(files::FileSystem& fs, const std::string& GameDir, const InstallerFolders& folders,
                          WindowOps& window);

// Puts the original game back (a package that lists the versions it fits,
// after a complete install from it); refused with nothing written where
// the game is not one it fits or nothing was kept.
InstallResult run_restore(files::FileSystem& fs, const std::string& GameDir, WindowOps& window);
InstallResult run_restore(files::FileSystem& fs, const std::string& GameDir, const InstallerFolders& folders,
                          WindowOps& window);

}  // namespace starcz
