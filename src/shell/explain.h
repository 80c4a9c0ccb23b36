// The Czech lines an error box and the console show below the error's own
// text: which file, as the player knows it, why it failed and what to do.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "files/files.h"
#include "program/installer_folders.h"

namespace starcz {

// Empty where nothing more is known than the code's text. `GameDir` is the
// folder the run was given; the error's path names the file.
std::vector<std::string> explain_error(const std::exception& error, files::FileSystem& fs,
                                       const InstallerFolders& folders, const std::string& GameDir);

// The programs that hold the file open, as the system names them (Windows'
// Restart Manager, where there is one); none elsewhere.
std::vector<std::string> programs_holding(const std::string& path);

// The folder lies where a zip viewer unpacks what it shows: under a Temp
// folder, named as such viewers name theirs (Rar$…, 7z…, Temp1_…, wz…).
bool in_zip_viewer_folder(const std::string& folder);

}  // namespace starcz
