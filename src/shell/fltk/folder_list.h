// The folder list control: one folder per line, 16 pixels high, entered by a
// double click. Enter is left to the dialog's default button.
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

 protected:
  int item_height(void*) const override { return kItemHeight; }
};

}  // namespace starcz::fltk
