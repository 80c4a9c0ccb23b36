// What an install run from the content folder leaves in its data/ when it is
// stopped (Ctrl+C, a crash): the entry files its record names, AA.tmp,
// star.cze and its hidden files. Shipped, they would replace the players'
// own entries.
#pragma once

#include <string>
#include <vector>

#include "files/files.h"

namespace starcz::tool {

// Names in data_dir (a folder path with its separator) that such a run left,
// in the order: the hidden files, AA.tmp, star.cze, the recorded entries.
std::vector<std::string> install_run_left_overs(files::FileSystem& fs, const std::string& data_dir);

// The problem line for one of them, and the one that says how to clear them.
std::string run_left_over_problem(const std::string& name);
extern const char* const kRunLeftOversAdvice;

}  // namespace starcz::tool
