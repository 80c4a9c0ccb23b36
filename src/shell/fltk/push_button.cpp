/*
 * Lets a focused, active button answer either Enter key itself, before a shortcut elsewhere can
 * claim it.
 */
#include "shell/fltk/push_button.h"

#include <FL/Fl.H>

namespace starcz::fltk {

int PushButton::handle(int event) {
  if (event == FL_KEYBOARD && Fl::focus() == this && active_r() &&
      (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
    do_callback();
    return 1;
  }
  return Fl_Button::handle(event);
}

}  // namespace starcz::fltk
