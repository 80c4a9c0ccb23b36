// The fingerprints of a game version for alone/versions.txt: its original
// star.exe and data/star.dat, and the two files a complete install of the
// package makes of them, found by running the installer's own sequence on
// a scratch copy of them inside the package folder. package build and the
// demo generator both list their versions so.
#pragma once

#include <string>

#include "files/files.h"
#include "files/host.h"
#include "game/game_versions.h"

namespace starcz::tool {

// The scratch game inside the package folder, there only during a run.
inline constexpr const char* kScratchGameFolder = ".star-cz-scratch-game";

// Installs from package_dir (its data/ and alone/; no alone/versions.txt
// yet, which would make the run look at the game first) into a copy of
// game_dir's star.exe and data/star.dat, and gives the version so labelled.
// The copy, and what a failed run left in the package's data/, are removed
// again, also when the run fails or an interrupt comes (held meanwhile,
// then let through). Failures come as ToolError, naming the file.
GameVersion fingerprint_version(files::FileSystem& fs, const std::string& package_dir,
                                const std::string& game_dir, const std::string& label);

// The label of a version given none: the game folder's own name ("" where
// the path has none, such as a root).
std::string default_label(files::Host& host, const std::string& game_dir);
// What keeps a label out of the list ("is empty", ...); "" for a good one.
std::string label_problem(const std::string& label);

}  // namespace starcz::tool
