// A window that takes what is dragged onto it from a file manager (FLTK's
// drag and drop) and hands the dropped text to on_drop.
#pragma once

#include <FL/Fl_Double_Window.H>

#include <functional>
#include <string>

namespace starcz::fltk {

class DropWindow : public Fl_Double_Window {
 public:
  DropWindow(int w, int h, const char* label) : Fl_Double_Window(w, h, label) {}
  int handle(int event) override;

  std::function<void(const std::string& text)> on_drop;
};

}  // namespace starcz::fltk
