// The tool's commands as main calls them. Each returns the exit status:
// 0 fine, 1 problems found or the operation failed; failures of the file
// layer leave as exceptions and main reports them.
#pragma once

#include <cstdio>
#include <string>

namespace starcz::tool {

// output empty: the list goes to stdout.
int run_patch_make(const std::string& original, const std::string& translated, const std::string& output);
int run_patch_check(const std::string& list, const std::string& exe);
int run_archive_list(const std::string& archive, bool json);
int run_archive_extract(const std::string& archive, const std::string& dir);
int run_package_check(const std::string& package_dir, const std::string& game_dir);

// Writes bytes as they are (no line-end translation on any system).
void write_out(std::FILE* stream, const std::string& bytes);

}  // namespace starcz::tool
