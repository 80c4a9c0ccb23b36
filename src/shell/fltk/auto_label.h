// A label that sizes itself to its text and draws the text as it is (no
// shortcut or symbol marks); optionally word-wrapped at a given width.
#pragma once

#include <FL/Fl_Widget.H>

#include <string>

namespace starcz::fltk {

class AutoLabel : public Fl_Widget {
 public:
  AutoLabel(int x, int y, const std::string& text, int wrap_width = 0);
  void text(const std::string& text);
  const std::string& text() const { return text_; }

 protected:
  void draw() override;

 private:
  void fit();

  std::string text_;
  int wrap_width_;
};

}  // namespace starcz::fltk
