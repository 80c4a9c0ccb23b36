// The places the drive selector offers on Linux and macOS: the file-system
// root, the home folder, and mounted volumes where desktops put them.
#pragma once

#include <string>
#include <vector>

#include "files/files.h"

namespace starcz {

// "/", home (when it is a folder), then the subfolders of /media,
// /media/USER, /run/media/USER, /mnt and /Volumes that exist.
std::vector<std::string> posix_roots(files::FileSystem& fs, const std::string& home, const std::string& user);
// The same for the user running the program (HOME, USER or LOGNAME).
std::vector<std::string> posix_roots(files::FileSystem& fs);

}  // namespace starcz
