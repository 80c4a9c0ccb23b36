// The folder list control: one folder per line, entered by a double click or
// by Enter on the highlighted line; Backspace goes one folder up. Enter on a
// line the list does not take is left to the dialog's default button.
#pragma once

#include <FL/Fl_Hold_Browser.H>

#include <functional>

#include "shell/form_geometry.h"

namespace starcz::fltk {

class FolderList : public Fl_Hold_Browser {
 public:
  static constexpr int kItemHeight = geometry::kForm2.item_height;

  FolderList(int x, int y, int w, int h);
  int handle(int event) override;

  std::function<void(int line)> on_double_click;  // 1-based line
  std::function<bool(int line)> on_enter;         // false: not taken
  std::function<void()> on_back;

 protected:
  int item_height(void*) const override;
};

}  // namespace starcz::fltk
