// package build: the player's package folder made from the translator's
// folder (data/, alone/) and the installer programs beside the tool, after
// the checks; nothing is written when any check fails.
#pragma once

#include <string>
#include <vector>

#include "files/files.h"

namespace starcz::tool {

// The installer programs a package carries, as they lie beside the tool.
std::vector<std::string> installer_programs();

// The problems the checks find that need no game, each a line of its own.
std::vector<std::string> content_problems(files::FileSystem& fs, const std::string& content_dir,
                                          const std::string& out_dir, std::vector<std::string>& warnings);

}  // namespace starcz::tool
