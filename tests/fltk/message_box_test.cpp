// The real message and error boxes: title, icon, text, and the ways to close them.
#include "shell/fltk/message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <gtest/gtest.h>

#include "shell/texts.h"
#include "window_test_util.h"

namespace starcz::test {
namespace {

using fltk::BoxKind;
using fltk::MessageBox;

// Dismisses the box from inside its own event loop.
void dismiss_later(MessageBox& box, void (*how)(MessageBox&)) {
  // Carries both pointers through the timeout's single argument. The callback deletes it after
  // use; the box itself belongs to the test.
  struct Job {
    MessageBox* box;
    void (*how)(MessageBox&);
  };
  Fl::add_timeout(
      0.05,
      [](void* p) {
        auto* job = static_cast<Job*>(p);
        // Shows that the box was really open, so a run() that returned at once could not pass for
        // a dismissal.
        EXPECT_TRUE(job->box->window().shown());
        job->how(*job->box);
        delete job;
      },
      new Job{&box, how});
}

TEST(MessageBox, TheMessageHasTheTitleNoIconAndItsLineBreak) {
  init_once();
  MessageBox box(BoxKind::Message, texts::kCompletion);
  EXPECT_STREQ(box.window().label(), texts::kApplicationTitle);
  EXPECT_FALSE(box.has_icon());
  EXPECT_STREQ(box.ok().label(), "OK");
  const std::string shown = box.shown_text();
  // The text's line breaks must reach the screen as a bare newline, with no carriage return left
  // to be drawn.
  EXPECT_EQ(shown.find('\r'), std::string::npos);
  EXPECT_NE(shown.find("...\n   Trelomir"), std::string::npos);
  // Wrapped within half the screen.
  EXPECT_LE(box.window().w(), Fl::w() / 2 + 24);
}

TEST(MessageBox, TheErrorBoxHasTheStopIcon) {
  init_once();
  MessageBox box(BoxKind::Error, "File not found.");
  EXPECT_STREQ(box.window().label(), texts::kApplicationTitle);
  EXPECT_TRUE(box.has_icon());
  EXPECT_EQ(box.shown_text(), "File not found.");
}

TEST(MessageBox, OkEnterEscAndTheCloseBoxEachEndIt) {
  init_once();
  // Enter is sent through Fl::handle, so it has to find its own way to the button. Esc and the
  // close box call the window's callback with the matching event set.
  void (*const ways[])(MessageBox&) = {
      [](MessageBox& b) { b.ok().do_callback(); },
      [](MessageBox& b) {
        Fl::e_number = FL_SHORTCUT;
        Fl::e_keysym = FL_Enter;
        Fl::e_state = 0;
        Fl::e_text = const_cast<char*>("\r");
        Fl::e_length = 1;
        Fl::handle(FL_SHORTCUT, &b.window());
      },
      [](MessageBox& b) {
        Fl::e_number = FL_SHORTCUT;
        Fl::e_keysym = FL_Escape;
        b.window().do_callback();
      },
      [](MessageBox& b) {
        Fl::e_number = FL_CLOSE;
        b.window().do_callback();
      },
  };
  for (auto how : ways) {
    // A new box for each way, so none starts out closed by the one before.
    MessageBox box(BoxKind::Message, "x");
    // Scheduled before run(), which holds the test in the box's event loop until the box is
    // closed.
    dismiss_later(box, how);
    box.run();
    EXPECT_FALSE(box.window().shown());
  }
}

}  // namespace
}  // namespace starcz::test
