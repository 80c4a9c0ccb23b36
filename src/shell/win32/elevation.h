// Before the install starts: may the program write in the game folder, and
// if not, should it start again with administrator rights? The system's
// side (the token, the question, the relaunch) is behind a seam for tests.
#pragma once

#include <string>

#include "files/files.h"

namespace starcz::win32 {

class ElevationSystem {
 public:
  virtual ~ElevationSystem() = default;
  // True when the program runs with administrator rights (or it cannot tell).
  virtual bool is_elevated() = 0;
  // Shows the question with Yes and No; true for Yes.
  virtual bool ask(const std::string& question) = 0;
  // Starts the program again with administrator rights, handing it the game
  // folder; false when it did not start (refused, cancelled).
  virtual bool relaunch_elevated(const std::string& GameDir) = 0;
};

enum class WriteProbe {
  Writable,  // the data folder and star.dat may be written
  Refused,   // access denied, which administrator rights may cure
  Unknown,   // refused otherwise, or for a reason rights do not change
};

// Creates and deletes a probe file in the game's data folder, then opens
// star.dat for writing; leaves nothing behind. A read-only star.dat counts
// as Unknown: it stays read-only for an administrator too.
WriteProbe probe_game_folder(files::FileSystem& fs, const std::string& GameDir);

enum class BeforeStart { Install, Relaunched };

// Once the game-folder check has passed: a refused probe without
// administrator rights asks the question; Yes starts the program again
// (Relaunched: this instance closes). Everything else goes on to Install.
BeforeStart before_start(files::FileSystem& fs, const std::string& GameDir, ElevationSystem& system);

// The question, as the player reads it.
inline constexpr const char* kElevationQuestion =
    "Do složky hry nelze zapisovat bez práv správce.\r\nSpustit instalaci znovu jako správce?";

// One command-line argument as CommandLineToArgvW reads it back.
std::wstring quoted_argument(const std::wstring& argument);

}  // namespace starcz::win32
