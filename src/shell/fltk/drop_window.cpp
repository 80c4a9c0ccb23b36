// The main window's drop target (drop_window.h).
#include "shell/fltk/drop_window.h"

#include <FL/Fl.H>

namespace starcz::fltk {

int DropWindow::handle(int event) {
  if (!on_drop) return Fl_Double_Window::handle(event);
  switch (event) {
    // Taken here, whatever control lies under the pointer: the whole window is the target.
    case FL_DND_ENTER:
    case FL_DND_DRAG:
    case FL_DND_LEAVE:
    case FL_DND_RELEASE: return 1;
    case FL_PASTE:
      on_drop(std::string(Fl::event_text() != nullptr ? Fl::event_text() : "", Fl::event_length()));
      return 1;
    default: return Fl_Double_Window::handle(event);
  }
}

}  // namespace starcz::fltk
