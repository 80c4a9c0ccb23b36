// The current folder of a drive, which only Windows keeps, for the folder dialog.
#pragma once

#include <string>

namespace starcz::files {

#ifdef _WIN32
// The current folder of a drive ("d:" or "d:\"), as the system keeps one per drive.
std::string drive_folder(const std::string& drive);
#endif

}  // namespace starcz::files
