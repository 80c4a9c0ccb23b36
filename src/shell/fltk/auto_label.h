// A label that sizes itself to its text and draws the text as it is (no
// shortcut or symbol marks); optionally word-wrapped at a given width, or, for
// a folder, cut at its start to a given width.
#pragma once

#include <FL/Fl_Widget.H>

#include <string>

namespace starcz::fltk {

class AutoLabel : public Fl_Widget {
 public:
  AutoLabel(int x, int y, const std::string& text, int wrap_width = 0);
  void text(const std::string& text);
  const std::string& text() const { return text_; }
  // A folder wider than `width` pixels shows its end only (folder_line.h);
  // text() stays whole.
  void keep_end_within(int width);
  // What is drawn.
  const std::string& shown() const { return shown_; }

 protected:
  void draw() override;

 private:
  void fit();

  std::string text_;
  std::string shown_;
  int wrap_width_;
  int end_within_ = 0;  // 0: the whole text
};

}  // namespace starcz::fltk
