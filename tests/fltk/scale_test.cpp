// HiDPI: the scale the windows take from the display, and both forms drawn
// at twice the size from the one geometry table.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Progress.H>
#include <gtest/gtest.h>

#include "shell/fltk/application.h"
#include "shell/fltk/auto_label.h"
#include "shell/fltk/folder_list.h"
#include "shell/fltk/form1.h"
#include "shell/fltk/form2.h"
#include "shell/form_geometry.h"
#include "window_test_util.h"

namespace starcz::test {
namespace {

// The Xft value is divided by 96 and kept between 1 and 4: 144 gives 1.5 even beside a GDK scale
// of 3, 72 gives 1 and not 0.75, and 960 gives 4 and not 10. An empty or unreadable Xft value
// falls through to GDK's, where "1.5" and "x" both give 1.
TEST(Scale, ComesFromXftDpiThenGdkScale) {
  struct Case {
    const char* xft_dpi;
    const char* gdk_scale;
    double scale;
  } cases[] = {
      {nullptr, nullptr, 1.0}, {"96", nullptr, 1.0},  {"192", nullptr, 2.0}, {"144", "3", 1.5},
      {nullptr, "2", 2.0},     {"", "2", 2.0},        {"abc", "2", 2.0},     {"72", nullptr, 1.0},
      {"960", nullptr, 4.0},   {nullptr, "1.5", 1.0}, {nullptr, "x", 1.0},   {"-5", nullptr, 1.0},
  };
  for (const Case& c : cases) {
    // A null pointer must not reach std::string, so an unset value is traced as "-".
    SCOPED_TRACE(std::string(c.xft_dpi ? c.xft_dpi : "-") + " " + (c.gdk_scale ? c.gdk_scale : "-"));
    EXPECT_DOUBLE_EQ(fltk::scale_for(c.xft_dpi, c.gdk_scale), c.scale);
  }
}

// Scale 2 while it lives.
struct DoubleScale {
  // Construct it before any form, since the forms are built at the scale then in force.
  DoubleScale() {
    init_once();
    fltk::set_ui_scale(2.0);
  }
  // The scale is global to the process; left at 2 it would carry over into later tests.
  ~DoubleScale() { fltk::set_ui_scale(1.0); }
};

// Takes the box in the table's unscaled units and doubles it here. With sizes_to_text just the
// position is compared, as the width and height then follow from the label's text.
void expect_at(const Fl_Widget* w, const geometry::Box& box, bool sizes_to_text = false) {
  EXPECT_EQ(w->x(), 2 * box.left);
  EXPECT_EQ(w->y(), 2 * box.top);
  if (sizes_to_text) return;
  EXPECT_EQ(w->w(), 2 * box.width);
  EXPECT_EQ(w->h(), 2 * box.height);
}

TEST(Scale, BothFormsAreDrawnAtTwiceTheTablesSize) {
  using geometry::kForm1;
  using geometry::kForm2;
  // Declared first, so it is destroyed last and the scale stays at 2 for as long as both forms
  // exist.
  const DoubleScale twice;
  BoxRecorder recorder;
  fltk::TForm1 form1(recorder.fn());
  EXPECT_EQ(form1.window.w(), 2 * kForm1.client.width);
  EXPECT_EQ(form1.window.h(), 2 * kForm1.client.height);
  expect_at(form1.Label1, kForm1.Label1, true);
  expect_at(form1.Label2, kForm1.Label2, true);
  expect_at(form1.ProgressBar1, kForm1.ProgressBar1);
  expect_at(form1.Button1, kForm1.Button1);
  expect_at(form1.Button2, kForm1.Button2);
  expect_at(form1.Button3, kForm1.Button3);
  EXPECT_EQ(form1.Label1->labelsize(), 2 * fltk::kFontSize);
  EXPECT_GT(form1.Label1->h(), 2 * fltk::kFontSize);  // sized to the larger text

  fltk::TForm2 form2("/", recorder.fn(), {"/"});
  EXPECT_EQ(form2.window.w(), 2 * kForm2.client.width);
  // The title line is added before doubling, so it grows with the rest of the window.
  EXPECT_EQ(form2.window.h(), 2 * (kForm2.client.height + fltk::kTitleLineHeight));
  // Works on a copy of the table's box and shifts it in unscaled units; expect_at then doubles the
  // shift along with the position.
  const auto below_title = [](geometry::Box box) {
    box.top += fltk::kTitleLineHeight;
    return box;
  };
  expect_at(form2.DriveComboBox1, below_title(kForm2.DriveComboBox1));
  expect_at(form2.DirectoryListBox1, below_title(kForm2.DirectoryListBox1));
  expect_at(form2.BitBtn1, below_title(kForm2.BitBtn1));
  expect_at(form2.BitBtn2, below_title(kForm2.BitBtn2));
  EXPECT_EQ(form2.DirectoryListBox1->textsize(), 2 * fltk::kFontSize);
}

}  // namespace
}  // namespace starcz::test
