// The install's steps for a package that lists the game versions it fits
// (alone\versions.txt): the look at the game before anything is written,
// the checks of what the later stages need, keeping what the install
// replaces, and putting the original back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "archive/old_archive.h"
#include "files/files.h"
#include "game/game_versions.h"
#include "game/look.h"
#include "patcher/patch_list.h"
#include "program/installer_folders.h"
#include "shell/window_ops.h"

namespace starcz {

// The package's list of versions; nullopt when the package carries none
// (then nothing is checked and nothing kept). A list that does not read
// stops the run before anything is written.
std::optional<std::vector<GameVersion>> read_package_versions(files::FileSystem& fs,
                                                              const InstallerFolders& folders);

// The game as one run sees it. Paths are spelt as their folders list them.
struct KnownGame {
  std::string game_dir;
  std::string exe_path;
  std::string archive_path;
  std::string patch_list_path;
  GameLook look;
  // star.exe and star.dat translated and the extra files copied: a complete
  // install (one cut off before its last stage is finished by the next).
  bool installed = false;
};

// Reads star.exe, star.dat (through the run's handle: `old` is open) and the
// patch list, and compares them with the versions.
KnownGame look_at(files::FileSystem& fs, OldArchive& old, const std::string& gameDir,
                  const std::string& exePath, const InstallerFolders& folders,
                  const std::vector<GameVersion>& versions);

// Stops with the error the run would meet later, having written nothing:
// star.exe opened for writing (read-only, held by the running game), the
// extra files read, room for what is kept, the new archive and the extra files.
void check_before_installing(files::FileSystem& fs, const KnownGame& game, const InstallerFolders& folders);

// Keeps the old archive and the extra files as they are, for a restore.
void keep_for_restore(files::FileSystem& fs, OldArchive& old, const KnownGame& game);

enum class RestoreResult { Restored, AlreadyOriginal };

// Puts the original game back: star.exe without the patches, the kept
// archive in place of star.dat, the extra files as they were, then the
// record goes. Each step can be cut off and done again.
RestoreResult restore_original(files::FileSystem& fs, OldArchive& old, const KnownGame& game,
                               WindowOps& window);

}  // namespace starcz
