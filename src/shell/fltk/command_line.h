// The window program's command line: star-cz [GAMEDIR].
#pragma once

#include <optional>
#include <string>

namespace starcz::fltk {

struct CommandLine {
  std::optional<std::string> game_folder;  // shown ready for Start
  std::optional<int> exit_status;          // set: the usage was printed, end at once
};

CommandLine read_command_line(int argc, char** argv);

}  // namespace starcz::fltk
