/*
 * Draws the progress bar as a sunken box filled from the left with separate blocks: the
 * constructor sets the colours and draw() works out the filled width anew from the value.
 */
#include "shell/fltk/segmented_progress.h"

#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>

#include "shell/fltk/application.h"

namespace starcz::fltk {

SegmentedProgress::SegmentedProgress(int x, int y, int w, int h) : Fl_Progress(x, y, w, h) {
  color(FL_BACKGROUND_COLOR);
  selection_color(fl_rgb_color(0, 0, 128));
  clear_visible_focus();
}

void SegmentedProgress::draw() {
  draw_box(FL_THIN_DOWN_BOX, x(), y(), w(), h(), color());
  const int border = px(2);
  const int inner_x = x() + border, inner_y = y() + border, inner_w = w() - 2 * border,
            inner_h = h() - 2 * border;
  const float range = maximum() - minimum();
  // An empty range counts as no progress instead of dividing by zero, and a value outside the
  // range cannot draw past the box.
  const float part = std::clamp(range > 0 ? (value() - minimum()) / range : 0.0f, 0.0f, 1.0f);
  const int filled = static_cast<int>(std::lround(static_cast<float>(inner_w) * part));
  const int kBlock = px(8), kGap = px(2);
  fl_color(selection_color());
  // The last block is cut to the filled width: at 96 pixels per inch, 45 filled pixels give blocks
  // at 0, 10, 20, 30 and 40, the last 5 wide.
  for (int bx = 0; bx < filled; bx += kBlock + kGap) {
    fl_rectf(inner_x + bx, inner_y, std::min(kBlock, filled - bx), inner_h);
  }
}

}  // namespace starcz::fltk
