#include "shell/fltk/segmented_progress.h"

#include <FL/fl_draw.H>

#include <algorithm>

namespace starcz::fltk {

SegmentedProgress::SegmentedProgress(int x, int y, int w, int h) : Fl_Progress(x, y, w, h) {
  color(FL_BACKGROUND_COLOR);
  selection_color(fl_rgb_color(0, 0, 128));
  clear_visible_focus();
}

void SegmentedProgress::draw() {
  draw_box(FL_THIN_DOWN_BOX, x(), y(), w(), h(), color());
  const int inner_x = x() + 2, inner_y = y() + 2, inner_w = w() - 4, inner_h = h() - 4;
  const float range = maximum() - minimum();
  const float part = std::clamp(range > 0 ? (value() - minimum()) / range : 0.0f, 0.0f, 1.0f);
  const int filled = static_cast<int>(inner_w * part + 0.5f);
  constexpr int kBlock = 8, kGap = 2;
  fl_color(selection_color());
  for (int bx = 0; bx < filled; bx += kBlock + kGap) {
    fl_rectf(inner_x + bx, inner_y, std::min(kBlock, filled - bx), inner_h);
  }
}

}  // namespace starcz::fltk
