#include "shell/fltk/application.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/x.H>

#include "shell/texts.h"

namespace starcz::fltk {

void init_application() {
  fl_open_display();
  FL_NORMAL_SIZE = kFontSize;
  Fl::visible_focus(1);
  fl_ok = texts::kOk;
  fl_close = texts::kOk;
  fl_message_title_default(texts::kApplicationTitle);
}

void centre_on_screen(Fl_Window& window) {
  int x = 0, y = 0, w = 0, h = 0;
  Fl::screen_work_area(x, y, w, h, 0);
  window.position(x + (w - window.w()) / 2, y + (h - window.h()) / 2);
}

std::string literal_label(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&' || c == '@') out += c;  // doubled, they stand for themselves
    out += c;
  }
  return out;
}

}  // namespace starcz::fltk
