// A progress bar drawn in blocks, as the system's segmented progress bar;
// it takes no keyboard focus.
#pragma once

#include <FL/Fl_Progress.H>

namespace starcz::fltk {

class SegmentedProgress : public Fl_Progress {
 public:
  SegmentedProgress(int x, int y, int w, int h);

 protected:
  void draw() override;
};

}  // namespace starcz::fltk
