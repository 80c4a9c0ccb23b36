// Writes a synthetic game's file on the disk, making its folders: for the
// demo generator and the maximum case, which write games for players and tests.
#pragma once

#include <filesystem>
#include <string>

namespace starcz::test {

// Throws std::runtime_error naming the path when the file cannot be written.
void write_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace starcz::test
