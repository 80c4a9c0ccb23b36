// Copies a folder's tree into another, over the files there: std::filesystem's
// own overwrite under mingw-w64 takes any two files on one drive for one file.
#pragma once

#include <filesystem>

namespace starcz::test {

void copy_over(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace starcz::test
