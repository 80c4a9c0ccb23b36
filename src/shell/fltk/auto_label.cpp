/*
 * Keeps a widget as large as its text: a new text is stored, measured and then marked for
 * redrawing. Measuring and drawing must use the same font and wrap width, or the lines would not
 * fit the measured box.
 */
#include "shell/fltk/auto_label.h"

#include <FL/Fl_Group.H>
#include <FL/fl_draw.H>

#include <algorithm>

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

void AutoLabel::fit() {
  // fl_measure works with the current font, so it is set first.
  fl_font(labelfont(), labelsize());
  // A width of 0 means no wrapping; the call replaces both values with the measured extent.
  int w = wrap_width_, h = 0;
  fl_measure(text_.c_str(), w, h, 0);
  // An empty text still takes one line's height.
  size(std::max(w, 1), std::max(h, fl_height()));
}

void AutoLabel::draw() {
  draw_box(box(), color());
  fl_font(labelfont(), labelsize());
  fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
  Fl_Align align = FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE;
  if (wrap_width_ > 0) align |= FL_ALIGN_WRAP;
  fl_draw(text_.c_str(), x(), y(), w(), h(), align, nullptr, 0);
}

}  // namespace starcz::fltk
