// Backup and editor left-overs in a translator's folder (*.bak, *~,
// Thumbs.db, desktop.ini, .DS_Store): no game file is named like them, and
// a player's package should not carry them.
#pragma once

#include <string>
#include <vector>

#include "files/files.h"

namespace starcz::tool {

bool is_left_over(const std::string& name);

// The left-overs among names (the folder's plain files), and those the
// listing leaves out as hidden (Thumbs.db on Windows, .DS_Store elsewhere).
std::vector<std::string> find_left_overs(files::FileSystem& fs, const std::string& folder,
                                         const std::vector<std::string>& names);

// The left-overs of folder (shown as "data/"), one line for each kind: a
// translator's backups come by the hundred, and one line that says what to
// do reads better than a page of names. "data/: 112 backup files (*.bak):
// remove them from the package: A.bak, B.bak, C.bak and 109 more".
std::vector<std::string> left_over_problems(files::FileSystem& fs, const std::string& folder,
                                            const std::string& shown, const std::vector<std::string>& names);

}  // namespace starcz::tool
