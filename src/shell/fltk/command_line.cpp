// star-cz's command line (command_line.h): an optional game folder, the
// usage or the version.
#include "shell/fltk/command_line.h"

#include <cstdio>

#include "program/version_line.h"
#include "shell/program_arguments.h"

namespace starcz::fltk {

// argc must be at least 1, because argv[0] is skipped. Run leaves exit_status unset, the sign to
// go on; the other three answers print their text here and set it.
CommandLine read_command_line(int argc, char** argv) {
  CommandLine line;
  const ProgramArguments read = read_program_arguments(std::vector<std::string>(argv + 1, argv + argc));
  const std::string usage =
      program_usage("star-cz",
                    "Opens the installer window for the game in GAMEDIR (default c:\\star\\);\n"
                    "the translation comes from this program's folder.\n");
  switch (read.ask) {
    case ProgramArguments::Ask::Run: line.game_folder = read.game_folder; break;
    case ProgramArguments::Ask::Help:
      // Help that was asked for is normal output, so it goes to stdout; Wrong sends the same usage
      // to stderr.
      std::fputs(usage.c_str(), stdout);
      line.exit_status = 0;
      break;
    case ProgramArguments::Ask::Version:
      std::fputs(version_line("star-cz").c_str(), stdout);
      line.exit_status = 0;
      break;
    case ProgramArguments::Ask::Wrong:
      // Status 2 lets a script tell a bad command line from help or version, which end with 0.
      std::fprintf(stderr, "star-cz: %s\n%s", read.wrong.c_str(), usage.c_str());
      line.exit_status = 2;
      break;
  }
  return line;
}

}  // namespace starcz::fltk
