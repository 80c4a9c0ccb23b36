// The places the drive selector offers: the file-system root, the home
// folder, and mounted volumes where desktops put them.
#pragma once

#include <string>
#include <vector>

namespace starcz::fltk {

// "/", home (when it is a folder), then the subfolders of /media,
// /media/USER, /run/media/USER, /mnt and /Volumes that exist.
std::vector<std::string> file_system_roots(const std::string& home, const std::string& user);
// The same for the user running the program.
std::vector<std::string> file_system_roots();

}  // namespace starcz::fltk
