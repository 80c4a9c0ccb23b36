// package build: the player's package folder made from the translator's
// folder (data/, alone/) and the installer programs and the player's text
// beside the tool, after the checks; with games, alone/versions.txt too.
// Nothing is written when any check fails.
#pragma once

#include <string>
#include <vector>

#include "commands.h"
#include "files/files.h"

namespace starcz::tool {

// The installer programs a package carries, as they lie beside the tool.
std::vector<std::string> installer_programs();
// The player's text a package carries, as it lies beside the tool: in a
// release the one for its system (on Windows UTF-8 with a byte-order mark and
// CR LF), copied byte for byte.
inline constexpr const char* kPlayerText = "CTIME.TXT";

// The problems the checks find that need no game, each a line of its own.
std::vector<std::string> content_problems(files::FileSystem& fs, files::Host& host,
                                          const std::string& content_dir, const std::string& out_dir,
                                          std::vector<std::string>& warnings,
                                          const CheckOptions& options = {});

// The lines that end a build without a game.
inline constexpr const char* kNoVersionsListed =
    "the package lists no game versions (alone/versions.txt): the installer checks no game before it "
    "writes, and cannot put the original back; list them with --game GAME_DIR [--label LABEL], once for "
    "each version the translation fits";
inline constexpr const char* kNamesNotChecked =
    "the names in data/ were not checked against a game's archive: a misnamed file would be shipped and "
    "ignored by the installer; check them with --game GAME_DIR (make linux-package and make "
    "windows-package: GAME=path/to/game)";

}  // namespace starcz::tool
