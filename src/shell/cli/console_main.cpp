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
#include "files/path_pieces.h"
#include "program/console_setup.h"
#include "program/version_line.h"
#include "shell/cli/console_window.h"
#include "shell/program_arguments.h"
#include "shell/start.h"
#include "shell/texts.h"

int starcz::console_main(int argc, char** argv, files::FileSystem& fs) {
  // No console code page is set: write_console hands a console UTF-16.
  files::interrupt::install();
  const ProgramArguments read = read_program_arguments(starcz::utf8_arguments(argc, argv), true);
  const std::string usage =
      program_usage("star-cz-cli",
                    "Installs the translation from this program's folder into the game in GAMEDIR\n"
                    "(default c:\\star\\). --restore puts the original game back, where the\n"
                    "package lists the game versions it fits and an install from it kept them.\n",
                    true);
  switch (read.ask) {
    case ProgramArguments::Ask::Help: write_console(ConsoleStream::Out, usage); return 0;
    case ProgramArguments::Ask::Version:
      write_console(ConsoleStream::Out, version_line("star-cz-cli"));
      return 0;
    case ProgramArguments::Ask::Wrong:
      write_console(ConsoleStream::Err, "star-cz-cli: " + read.wrong + "\n" + usage);
      return 2;
    case ProgramArguments::Ask::Run: break;
  }
  // Double-clicked, it would install into the default folder at once and its
  // console would close before the player could read a line.
  if (argc == 1 && starcz::console_of_its_own()) {
    starcz::write_console(ConsoleStream::Out, starcz::texts::kConsoleDoubleClicked);
    starcz::wait_for_enter();
    return 0;
  }
  const std::string game_dir = read.game_folder
                                   ? starcz::files::with_trailing_separator(*read.game_folder, fs.separator())
                                   : std::string(texts::kDefaultGameDir);
  starcz::ConsoleWindow window;
  const starcz::StartOutcome outcome =
      read.restore ? starcz::press_restore(fs, game_dir, window) : starcz::press_start(fs, game_dir, window);
  if (outcome.error) {
    window.end_progress_line();
    write_console(ConsoleStream::Err, *outcome.error + "\n");
    return 1;
  }
  if (outcome.result == starcz::InstallResult::AlreadyInstalled) {
    write_console(ConsoleStream::Err, std::string(starcz::texts::kConsoleRestoreHint) + "\n");
  }
  return outcome.result == starcz::InstallResult::WrongGameFolder ? 2 : 0;
}
