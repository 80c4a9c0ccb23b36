// Folder look-ups for the folder dialog: subfolders, existence and the
// working folder. Part of the file layer, the one place that asks the system.
#pragma once

#include <string>
#include <vector>

#include "files/errors.h"

namespace starcz::files {

// Names of the subfolders of a folder (links to folders count), hidden ones
// left out, sorted as a player expects: ASCII case ignored, then byte order.
// Fails with EInOutError when the folder cannot be opened or read.
std::vector<std::string> list_subfolders(const std::string& folder);
// A folder exists at path (a file does not count). Never throws.
bool folder_exists(const std::string& path);
// The folder the program was started in; "/" when the system cannot say.
std::string current_folder();
// Sorts folder names as a player expects: ASCII case ignored, then byte order.
void sort_for_players(std::vector<std::string>& names);

#ifdef _WIN32
// The roots of the drives, such as "c:\", in the system's order.
std::vector<std::string> list_drives();
// The current folder of a drive ("d:" or "d:\"), as the system keeps one per drive.
std::string drive_folder(const std::string& drive);
#endif

}  // namespace starcz::files
