// The drives that only Windows has, for the folder dialog.
#pragma once

#include <string>
#include <vector>

namespace starcz::files {

#ifdef _WIN32
// The roots of the drives, such as "c:\", in the system's order.
std::vector<std::string> list_drives();
// The current folder of a drive ("d:" or "d:\"), as the system keeps one per drive.
std::string drive_folder(const std::string& drive);
#endif

}  // namespace starcz::files
