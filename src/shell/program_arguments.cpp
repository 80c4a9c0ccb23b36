// The installer programs' command line.
#include "shell/program_arguments.h"

namespace starcz {

// Reads the words left to right and stops at the first help, version or faulty one, so `--help
// --bad` gives Help but `--bad --help` gives Wrong.
ProgramArguments read_program_arguments(const std::vector<std::string>& args, bool restore_allowed) {
  ProgramArguments read;
  bool options_done = false;
  for (const std::string& a : args) {
    // Only the first "--" is swallowed; a second one is taken as a folder name.
    if (!options_done && a == "--") {
      options_done = true;
    } else if (!options_done && (a == "--help" || a == "-h" || a == "/?")) {
      read.ask = ProgramArguments::Ask::Help;
      return read;
    } else if (!options_done && a == "--version") {
      read.ask = ProgramArguments::Ask::Version;
      return read;
    } else if (!options_done && restore_allowed && a == "--restore") {
      read.restore = true;
    } else if (!options_done && a.size() > 1 && a[0] == '-') {
      // The size test lets a lone "-" or an empty word through as the folder.
      read.ask = ProgramArguments::Ask::Wrong;
      read.wrong = "unknown option " + a;
      return read;
    } else if (read.game_folder) {
      read.ask = ProgramArguments::Ask::Wrong;
      read.wrong = "only one game folder, not also " + a;
      return read;
    } else {
      read.game_folder = a;
    }
  }
  return read;
}

std::string program_usage(const char* name, const char* what, bool restore_allowed) {
  // The seven spaces match the width of "usage: ", so the program names line up.
  const std::string restore =
      restore_allowed ? std::string("       ") + name + " --restore [--] [GAMEDIR]\n" : "";
  return std::string("usage: ") + name + " [--] [GAMEDIR]\n" + restore + "       " + name +
         " --help | /? | --version\n" + what + "After -- a GAMEDIR may begin with \"-\".\n";
}

}  // namespace starcz
