// The real message, error and question boxes: title, icon, text, buttons,
// and the ways to close or answer them.
#include "shell/fltk/message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <gtest/gtest.h>

#include <cstring>

#include "shell/texts.h"
#include "window_test_util.h"

namespace starcz::test {
namespace {

using fltk::BoxKind;
using fltk::MessageBox;

// Dismisses the box from inside its own event loop.
void dismiss_later(MessageBox& box, void (*how)(MessageBox&)) {
  // Lives on the heap because the timeout fires after dismiss_later has returned; the callback
  // deletes it. The box is only pointed to, so it must still exist when the timeout fires.
  struct Job {
    MessageBox* box;
    void (*how)(MessageBox&);
  };
  // Has to be set before run(), which does not return until the box is dismissed; the timeout then
  // fires inside that loop.
  Fl::add_timeout(
      0.05,
      [](void* p) {
        auto* job = static_cast<Job*>(p);
        // Proves that run() has put the window on screen before anything tries to close it.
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
  EXPECT_EQ(box.no(), nullptr);
  const std::string shown = box.shown_text();
  // FLTK breaks lines at \n alone, so no \r may remain in the text, while the break before the
  // indented name has to stay.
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
  EXPECT_EQ(box.no(), nullptr);
}

TEST(MessageBox, OkEnterEscAndTheCloseBoxEachEndIt) {
  init_once();
  // Lambdas without captures convert to plain function pointers, which is what Job stores.
  void (*const ways[])(MessageBox&) = {
      [](MessageBox& b) { b.ok().do_callback(); },
      [](MessageBox& b) {
        // FLTK handlers read the current event from these globals, so they are filled in before
        // the event is sent. FL_SHORTCUT goes to the window itself and does not depend on the
        // focus.
        Fl::e_number = FL_SHORTCUT;
        Fl::e_keysym = FL_Enter;
        Fl::e_state = 0;
        Fl::e_text = const_cast<char*>("\r");
        Fl::e_length = 1;
        Fl::handle(FL_SHORTCUT, &b.window());
      },
      [](MessageBox& b) {
        // FLTK answers an unused Escape by calling the window's callback, which is done here
        // directly; the close box below takes the same path with another event number.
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
    // A new box for each way, so no state is carried over from the one before.
    MessageBox box(BoxKind::Message, "x");
    dismiss_later(box, how);
    EXPECT_TRUE(box.run());  // a message has no answer but OK
    EXPECT_FALSE(box.window().shown());
  }
}

TEST(MessageBox, TheQuestionHasTheTitleTheQuestionIconAnoAndNe) {
  init_once();
  const std::string text =
      "Překlad je v této hře už nainstalován (verze „Demo 1.0“).\nChcete vrátit původní hru, bez překladu?";
  MessageBox box(BoxKind::Question, text);
  EXPECT_STREQ(box.window().label(), texts::kApplicationTitle);
  EXPECT_TRUE(box.has_icon());
  EXPECT_EQ(box.shown_text(), text);
  // An assertion that ends the test, because the lines below dereference the pointer.
  ASSERT_NE(box.no(), nullptr);
  EXPECT_STREQ(box.yes().label(), "Ano");
  EXPECT_STREQ(box.no()->label(), "Ne");
  // Side by side, Ano first, within the box.
  EXPECT_EQ(box.yes().y(), box.no()->y());
  // The right edge of Ano lies left of Ne, so the buttons neither touch nor overlap.
  EXPECT_LT(box.yes().x() + box.yes().w(), box.no()->x());
  EXPECT_GE(box.yes().x(), 0);
  EXPECT_LE(box.no()->x() + box.no()->w(), box.window().w());
  EXPECT_LE(box.no()->y() + box.no()->h(), box.window().h());
  EXPECT_LE(box.window().w(), Fl::w() / 2 + 24);
}

// A key as the player presses it: to the widget with the focus first.
void press_key(MessageBox& b, int key, const char* text) {
  Fl::e_number = FL_KEYBOARD;
  Fl::e_keysym = key;
  Fl::e_state = 0;
  // e_text is a char*, though the text here is a literal and must not be written to.
  Fl::e_text = const_cast<char*>(text);
  Fl::e_length = static_cast<int>(std::strlen(text));
  Fl::handle(FL_KEYBOARD, &b.window());
}

TEST(MessageBox, EachWayOfAnsweringAQuestionGivesItsAnswer) {
  init_once();
  const struct Case {
    const char* what;
    void (*how)(MessageBox&);
    bool yes;
  } cases[] = {
      {"Ano", [](MessageBox& b) { b.yes().do_callback(); }, true},
      {"Ne", [](MessageBox& b) { b.no()->do_callback(); }, false},
      {"Enter: Ne has the focus",
       [](MessageBox& b) {
         // Nothing has moved the focus yet, so this is the box's own choice: an Enter pressed
         // without reading answers Ne.
         EXPECT_EQ(Fl::focus(), b.no());
         press_key(b, FL_Enter, "\r");
       },
       false},
      {"Enter with the focus moved to Ano",
       [](MessageBox& b) {
         // Enter must follow the focus and not stay bound to one button.
         b.yes().take_focus();
         press_key(b, FL_Enter, "\r");
       },
       true},
      {"Space with the focus on Ano",
       [](MessageBox& b) {
         b.yes().take_focus();
         press_key(b, ' ', " ");
       },
       true},
      {"Esc",
       [](MessageBox& b) {
         // Closing the box without choosing a button counts as Ne, by Esc here and by the close
         // box below.
         Fl::e_number = FL_SHORTCUT;
         Fl::e_keysym = FL_Escape;
         b.window().do_callback();
       },
       false},
      {"the close box",
       [](MessageBox& b) {
         Fl::e_number = FL_CLOSE;
         b.window().do_callback();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageBox box(BoxKind::Question, "Chcete?");
    dismiss_later(box, c.how);
    // run() returns the answer itself, so each way is checked through the same value a caller
    // gets.
    EXPECT_EQ(box.run(), c.yes);
    EXPECT_FALSE(box.window().shown());
  }
}

}  // namespace
}  // namespace starcz::test
