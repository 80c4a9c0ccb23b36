// The command line every installer program takes: PROGRAM [--] [GAMEDIR],
// --help (also -h and Windows' /?) and --version. After "--" any word is the
// game folder, even one that begins with "-" or is "/?". /? is help on every
// system: the words are read alike everywhere, and no player means a folder
// "/?" at the root of a POSIX disk.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace starcz {

struct ProgramArguments {
  enum class Ask { Run, Help, Version, Wrong };
  Ask ask = Ask::Run;
  std::optional<std::string> game_folder;
  bool restore = false;  // --restore: put the original game back
  std::string wrong;     // what is wrong, for Wrong
};

// args: the words after the program's name; `restore_allowed`: the program
// takes --restore (the console installer), else it is an unknown option.
ProgramArguments read_program_arguments(const std::vector<std::string>& args, bool restore_allowed = false);

// The usage of the installer program `name`, what it does in `what` (lines
// ending in "\n").
std::string program_usage(const char* name, const char* what, bool restore_allowed = false);

}  // namespace starcz
