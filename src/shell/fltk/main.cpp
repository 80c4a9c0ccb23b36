// Project1, the program start of star-cz [GAMEDIR]: the main window Form1
// and the hidden folder dialog Form2, then the event loop until Form1 closes.
#include <FL/Fl.H>

#include <cstdio>

#include "compat/one_heap.h"
#include "files/host.h"
#include "files/interrupt.h"
#include "shell/fltk/application.h"
#include "shell/fltk/command_line.h"
#include "shell/fltk/form1.h"
#include "shell/fltk/form2.h"
#include "shell/fltk/message_box.h"

int main(int argc, char** argv) {
  using namespace starcz::fltk;
  starcz::use_one_heap();
  const CommandLine line = read_command_line(argc, argv);
  if (line.exit_status) return *line.exit_status;
  if (!can_open_display()) {
    std::fputs(kNoDisplay, stderr);
    return 1;  // an error stopped it, as star-cz-cli's status 1
  }
  init_application();
  starcz::files::interrupt::install();
  TForm1 Form1(show_box);
  if (line.game_folder) Form1.set_game_dir(*line.game_folder);
  TForm2 Form2(starcz::files::native_host().current_folder(), show_box);
  Form1.Form2 = &Form2;
  Form1.show();
  return Fl::run();
}
