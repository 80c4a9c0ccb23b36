// An install held in memory: a game folder and an installer package laid out
// in a MemoryFileSystem, one press of Start over any file system, and the
// checks of what a run may leave behind.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "files/files.h"
#include "test_layers/memory_files.h"

namespace starcz::test {

inline constexpr const char* kMemoryGameDir = "/game/";
inline constexpr const char* kMemoryPackageDir = "/pkg/";
inline constexpr const char* kMemoryProgram = "/pkg/star-cz";

using NamedFiles = std::vector<std::pair<std::string, std::string>>;

struct MemoryInstall {
  std::string archive;      // game data/star.dat
  std::string exe;          // game star.exe
  std::string patch_list;   // package alone/star.txt
  NamedFiles translated;    // package data/
  NamedFiles extras;        // package alone/, beside star.txt
  NamedFiles game_files;    // further files in the game folder
  bool has_archive = true;  // false: the game folder holds no data/star.dat
  bool has_exe = true;
  bool has_patch_list = true;

  // Lays it out under "/": game/ (with data/) and pkg/ (with data/ and
  // alone/), the program at kMemoryProgram.
  void write(files::MemoryFileSystem& fs) const;
};

// How a press of Start ended, as the window showed it.
struct RunOutcome {
  enum class Ending { Completed, WrongFolder, Error };
  Ending ending = Ending::Error;
  int code = 0;        // the EInOutError's code; -1 for another error
  std::string text;    // the error's text
  std::string status;  // the status line when the run ended
};

// Start pressed once over fs with the game folder kMemoryGameDir, from the
// program's initial state (CurrentEntry empty, FullOffsetSeen false), in a
// window that shows nothing.
RunOutcome run_memory_install(files::FileSystem& fs);

// Files below "/" that lie outside the game folder and the package.
std::vector<std::string> files_outside(files::MemoryFileSystem& fs);

}  // namespace starcz::test
