// star-cz-cli [GAMEDIR]: the install sequence without a window, for scripts
// and tests. Exit status 0 done, 1 an error stopped the run, 2 wrong folder.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "files/errors.h"
#include "shell/cli/console_setup.h"
#include "shell/cli/console_window.h"
#include "shell/sequence.h"
#include "shell/texts.h"

namespace {

std::string game_dir_argument(const std::vector<std::string>& args) {
  if (args.empty()) return starcz::texts::kDefaultGameDir;
  std::string dir = args[0];
  if (dir.empty() || (dir.back() != '/' && dir.back() != '\\')) dir += starcz::files::native_separator();
  return dir;
}

}  // namespace

int main(int argc, char** argv) {
  starcz::prepare_console();
  if (argc > 2 || (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))) {
    std::fprintf(argc > 2 ? stderr : stdout,
                 "usage: star-cz-cli [GAMEDIR]\n"
                 "Installs the translation from this program's folder into the game in GAMEDIR\n"
                 "(default c:\\star\\).\n");
    return argc > 2 ? 2 : 0;
  }
  starcz::ConsoleWindow window;
  try {
    const auto result = starcz::run_install(game_dir_argument(starcz::utf8_arguments(argc, argv)), window);
    return result == starcz::InstallResult::Completed ? 0 : 2;
  } catch (const std::exception& e) {
    window.end_progress_line();
    std::fprintf(stderr, "%s\n", starcz::error_box_text(e.what()).c_str());
    return 1;
  }
}
