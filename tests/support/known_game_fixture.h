// A small game and a package that lists its version, in memory: the
// original and the installed game, and one run of the install or the
// restore over any file system, for the known-game tests and sweeps.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "files/files.h"
#include "shell/sequence.h"
#include "support/memory_install.h"
#include "support/silent_window.h"
#include "support/test_util.h"
#include "test_layers/memory_files.h"

namespace starcz::test {

inline constexpr const char* kKnownGame = "/game/";
extern const InstallerFolders kKnownFolders;
// Two patches, each matching the original fully.
extern const std::string kKnownExe;

// Files below `under`, by path relative to it.
Snapshot snapshot(files::MemoryFileSystem& fs, const std::string& under = "/");

// The package without its list of versions; the game has its own sound.bat.
MemoryInstall known_game_install();

// The game folder before and after a complete install, and the list of it.
struct KnownGameVersions {
  Snapshot original_game;
  Snapshot installed_game;
  std::string list;
};
const KnownGameVersions& known_game_versions();

// The package with the list and the original game, then `make`.
void lay_out_known_game(files::MemoryFileSystem& fs,
                        const std::function<void(files::MemoryFileSystem&)>& make = nullptr);
void put_game(files::MemoryFileSystem& fs, const Snapshot& game);
// The game folder without what the install keeps for a restore.
Snapshot game_files(files::MemoryFileSystem& fs);

struct KnownRun {
  InstallResult result = InstallResult::Completed;
  int code = 0;  // EInOutError's code, -1 another error, 0 none
  std::string text;
  SilentWindow window;
};
// One install (or restore) from the program's initial slot state; `answer`:
// what the window answers a question.
KnownRun run_known(files::FileSystem& fs, bool restore, bool answer = false);

}  // namespace starcz::test
