#include "shell/fltk/auto_label.h"

// Before X11's headers, whose macros Button1 to Button5 would break the forms' table.
// clang-format off
#include "shell/folder_line.h"
// clang-format on

#include <FL/Fl_Group.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>

#include "shell/fltk/application.h"

namespace starcz::fltk {

AutoLabel::AutoLabel(int x, int y, const std::string& text, int wrap_width)
    : Fl_Widget(x, y, 1, 1), wrap_width_(wrap_width) {
  box(FL_FLAT_BOX);
  labelsize(font_size());
  this->text(text);
}

void AutoLabel::text(const std::string& text) {
  // The old extent must be repainted too when the text gets shorter.
  if (parent() != nullptr) parent()->damage(FL_DAMAGE_ALL, x(), y(), w(), h());
  text_ = text;
  fit();
  redraw();
}

void AutoLabel::keep_end_within(int width) {
  end_within_ = width;
  text(text_);
}

void AutoLabel::fit() {
  fl_font(labelfont(), labelsize());
  shown_ =
      end_within_ > 0
          ? folder_line(text_, end_within_,
                        [](const std::string& t) { return static_cast<int>(std::ceil(fl_width(t.c_str()))); })
          : text_;
  int w = wrap_width_, h = 0;
  fl_measure(shown_.c_str(), w, h, 0);
  size(std::max(w, 1), std::max(h, fl_height()));
}

void AutoLabel::draw() {
  draw_box(box(), color());
  fl_font(labelfont(), labelsize());
  fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
  Fl_Align align = FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE;
  if (wrap_width_ > 0) align |= FL_ALIGN_WRAP;
  fl_draw(shown_.c_str(), x(), y(), w(), h(), align, nullptr, 0);
}

}  // namespace starcz::fltk
