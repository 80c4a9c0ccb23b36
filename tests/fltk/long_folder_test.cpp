// The folder line (Label2) at each scale: a game folder too long for the
// window shows its end, cut at its start, within the window; GameDir, which
// Start uses, stays whole.
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include "shell/fltk/application.h"
#include "shell/fltk/auto_label.h"
#include "shell/folder_line.h"
#include "shell/form_geometry.h"
// After the forms' table: X11's macros.
#include "shell/fltk/form1.h"
#include "window_test_util.h"

namespace starcz::test {
namespace {

struct AtScale {
  explicit AtScale(double scale) {
    init_once();
    fltk::set_ui_scale(scale);
  }
  ~AtScale() { fltk::set_ui_scale(1.0); }
};

TEST(LongFolder, ShowsItsEndWithinTheWindowAtEveryScale) {
  const struct {
    const char* folder;
    const char* shown_end;  // what the line must end with; nullptr: the whole folder
  } folders[] = {
      {"/home/hráč/GOG Games/Star Trail/Realms of Arkania Star Trail/STARTRAIL/", "/STARTRAIL/"},
      {"/media/hráč/USB/hry/staré/DOS/Hvězdná stezka/Star Trail/", "/Star Trail/"},
      {"/star/", nullptr},
  };
  for (const double scale : {1.0, 1.5, 2.0}) {
    const AtScale at(scale);
    BoxRecorder recorder;
    fltk::TForm1 form(recorder.fn());
    form.show();
    for (const auto& f : folders) {
      SCOPED_TRACE(std::to_string(scale) + " " + f.folder);
      form.set_game_dir(f.folder);
      Fl::flush();
      EXPECT_EQ(form.GameDir, f.folder);
      EXPECT_EQ(form.Label2->text(), f.folder);
      const std::string& shown = form.Label2->shown();
      EXPECT_LE(form.Label2->x() + form.Label2->w(),
                fltk::px(kFolderLineWidth + geometry::kForm1.Label2.left));
      EXPECT_LE(form.Label2->x() + form.Label2->w(), form.window.w());
      if (f.shown_end == nullptr) {
        EXPECT_EQ(shown, f.folder);
        continue;
      }
      ASSERT_EQ(shown.substr(0, 3), kEllipsis);
      const std::string end = shown.substr(3);
      EXPECT_EQ(end[0], '/') << "cut at a separator: " << shown;
      EXPECT_TRUE(std::string(f.folder).ends_with(end)) << shown;
      EXPECT_TRUE(end.ends_with(f.shown_end)) << shown;
    }
    form.window.hide();
  }
}

}  // namespace
}  // namespace starcz::test
