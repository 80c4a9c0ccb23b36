// Which of the game versions a package lists (alone/versions.txt) a game
// folder holds, and how far the translation is in: what the installer
// would find when it looks at the game before writing anything.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files/files.h"
#include "game/game_versions.h"

namespace starcz::tool {

// The list at path as the installer reads it: GameVersionsError for one that
// does not read or lists no version; failures of the file as ToolError.
std::vector<GameVersion> read_versions_list(files::FileSystem& fs, const std::string& path);
// "alone/versions.txt line 5: ...: the installer would refuse ..."
std::string versions_list_problem(const GameVersionsError& e);

struct VersionVerdict {
  std::string line;     // "Game version: ..."
  std::string problem;  // what stops the installer; empty when nothing does
};

// package and game: folders with their separator. nullopt when the package
// lists no versions. Reads only.
std::optional<VersionVerdict> judge_game_version(files::FileSystem& fs, const std::string& package,
                                                 const std::string& game);

}  // namespace starcz::tool
