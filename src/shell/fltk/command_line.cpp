// star-cz's command line (command_line.h): an optional game folder, or the usage.
#include "shell/fltk/command_line.h"

#include <cstdio>
#include <cstring>

namespace starcz::fltk {

CommandLine read_command_line(int argc, char** argv) {
  CommandLine line;
  const bool help = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
  if (argc > 2 || help) {
    std::fprintf(help ? stdout : stderr,
                 "usage: star-cz [GAMEDIR]\n"
                 "Opens the installer window for the game in GAMEDIR (default c:\\star\\);\n"
                 "the translation comes from this program's folder.\n");
    line.exit_status = help ? 0 : 2;
    return line;
  }
  if (argc == 2) line.game_folder = argv[1];
  return line;
}

}  // namespace starcz::fltk
