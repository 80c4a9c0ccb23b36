// A push button that Enter presses while it has the keyboard focus, as Space
// does, like the system's buttons.
#pragma once

#include <FL/Fl_Button.H>

namespace starcz::fltk {

class PushButton : public Fl_Button {
 public:
  PushButton(int x, int y, int w, int h, const char* label) : Fl_Button(x, y, w, h, label) {}
  int handle(int event) override;
};

}  // namespace starcz::fltk
