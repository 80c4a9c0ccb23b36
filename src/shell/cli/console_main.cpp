// The console installer's run (console_main.h): usage, the install over the
// file system it is given, the exit status.
#include "shell/cli/console_main.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "files/errors.h"
#include "files/interrupt.h"
#include "shell/cli/console_setup.h"
#include "shell/cli/console_window.h"
#include "shell/start.h"
#include "shell/texts.h"

namespace {

std::string game_dir_argument(const std::vector<std::string>& args, char separator) {
  if (args.empty()) return starcz::texts::kDefaultGameDir;
  return starcz::with_trailing_separator(args[0], separator);
}

}  // namespace

int starcz::console_main(int argc, char** argv, files::FileSystem& fs) {
  starcz::prepare_console();
  files::interrupt::install();
  if (argc > 2 || (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))) {
    std::fprintf(argc > 2 ? stderr : stdout,
                 "usage: star-cz-cli [GAMEDIR]\n"
                 "Installs the translation from this program's folder into the game in GAMEDIR\n"
                 "(default c:\\star\\).\n");
    return argc > 2 ? 2 : 0;
  }
  // Double-clicked, it would install into the default folder at once and its
  // console would close before the player could read a line.
  if (argc == 1 && starcz::console_of_its_own()) {
    starcz::show_on_console(starcz::texts::kConsoleDoubleClicked);
    starcz::wait_for_enter();
    return 0;
  }
  starcz::ConsoleWindow window;
  const starcz::StartOutcome outcome =
      starcz::press_start(fs, game_dir_argument(starcz::utf8_arguments(argc, argv), fs.separator()), window);
  if (outcome.error) {
    window.end_progress_line();
    std::fprintf(stderr, "%s\n", outcome.error->c_str());
    return 1;
  }
  return outcome.result == starcz::InstallResult::Completed ? 0 : 2;
}
