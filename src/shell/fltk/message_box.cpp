#include "shell/fltk/message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "shell/fltk/application.h"
#include "shell/fltk/auto_label.h"
#include "shell/fltk/push_button.h"
#include "shell/texts.h"

namespace starcz::fltk {
namespace {

// At 96 pixels per inch; px() gives them at the display's scale.
constexpr int kMargin96 = 12;
constexpr int kIconSize96 = 32;
constexpr int kButtonW96 = 75, kButtonH96 = 23;
constexpr int kButtonGap96 = 8;

// The stop icon: a red disc with a white cross.
class StopIcon : public Fl_Widget {
 public:
  StopIcon(int x, int y) : Fl_Widget(x, y, px(kIconSize96), px(kIconSize96)) {}

 protected:
  void draw() override {
    fl_color(fl_rgb_color(200, 0, 0));
    fl_pie(x(), y(), w(), h(), 0, 360);
    fl_color(FL_WHITE);
    fl_line_style(FL_SOLID | FL_CAP_ROUND, px(4));
    // The cross keeps this distance from each edge: at 96 pixels per inch it runs from 10 to 22 in
    // the 32-pixel disc.
    const int d = px(10);
    fl_line(x() + d, y() + d, x() + w() - d, y() + h() - d);
    fl_line(x() + w() - d, y() + d, x() + d, y() + h() - d);
    // The line style outlasts this call, so it is reset or later drawing would get thick lines.
    fl_line_style(0);
  }
};

// The question icon: a blue disc with a white question mark.
class QuestionIcon : public Fl_Widget {
 public:
  QuestionIcon(int x, int y) : Fl_Widget(x, y, px(kIconSize96), px(kIconSize96)) {}

 protected:
  void draw() override {
    fl_color(fl_rgb_color(0, 90, 200));
    fl_pie(x(), y(), w(), h(), 0, 360);
    fl_color(FL_WHITE);
    fl_font(FL_HELVETICA_BOLD, px(24));
    fl_draw("?", x(), y(), w(), h(), FL_ALIGN_CENTER, nullptr, 0);
  }
};

// A lone CR (or CR LF) breaks the line, as the system's message box does.
std::string with_line_breaks(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // The LF of a pair is skipped, so "a\r\nb" gets one break while "a\r\rb" gets two. A lone LF
      // is copied as it is.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

MessageBox::MessageBox(BoxKind kind, const std::string& text) : kind_(kind) {
  int sx = 0, sy = 0, sw = 0, sh = 0;
  Fl::screen_work_area(sx, sy, sw, sh, 0);
  const int kMargin = px(kMargin96), kIconSize = px(kIconSize96);
  const int kButtonW = px(kButtonW96), kButtonH = px(kButtonH96), kButtonGap = px(kButtonGap96);
  const bool question = kind == BoxKind::Question;
  const int text_x = has_icon() ? kMargin * 2 + kIconSize : kMargin * 2;

  window_ = std::make_unique<Fl_Double_Window>(100, 100, texts::kApplicationTitle);
  window_->begin();
  text_ = new AutoLabel(text_x, kMargin * 2 - px(4), with_line_breaks(text),
                        std::max(sw / 2 - text_x - kMargin, 100));
  if (has_icon()) {
    if (question) {
      new QuestionIcon(kMargin, kMargin);
    } else {
      new StopIcon(kMargin, kMargin);
    }
    // A short text stands level with the icon's middle.
    if (text_->h() < kIconSize) text_->position(text_->x(), kMargin + (kIconSize - text_->h()) / 2);
  }
  const int body_bottom = std::max(text_->y() + text_->h(), has_icon() ? kMargin + kIconSize : 0);
  const int buttons_w = question ? kButtonW * 2 + kButtonGap : kButtonW;
  const int width = std::max(text_x + text_->w() + kMargin * 2, buttons_w + kMargin * 4);
  const int button_y = body_bottom + kMargin + px(4);
  const int button_x = (width - buttons_w) / 2;
  if (question) {
    // Push buttons: Enter presses the one with the focus, as the system's do.
    ok_ = new PushButton(button_x, button_y, kButtonW, kButtonH, texts::kYes);
    ok_->callback([](Fl_Widget*, void* box) { static_cast<MessageBox*>(box)->answer(true); }, this);
    no_ = new PushButton(button_x + kButtonW + kButtonGap, button_y, kButtonW, kButtonH, texts::kNo);
    no_->callback([](Fl_Widget*, void* box) { static_cast<MessageBox*>(box)->answer(false); }, this);
    no_->shortcut(FL_Enter);
  } else {
    ok_ = new Fl_Button(button_x, button_y, kButtonW, kButtonH, texts::kOk);
    ok_->shortcut(FL_Enter);
    ok_->callback([](Fl_Widget*, void* box) { static_cast<MessageBox*>(box)->answer(true); }, this);
  }
  window_->end();
  window_->size(width, button_y + kButtonH + kMargin);
  window_->set_modal();
  // The close box and Esc dismiss it: a message as OK does, a question as Ne.
  window_->callback([](Fl_Widget*, void* box) { static_cast<MessageBox*>(box)->answer(false); }, this);
}

// Defined here because deleting through the unique_ptr needs the complete Fl_Double_Window, which
// the header only declares.
MessageBox::~MessageBox() = default;

const std::string& MessageBox::shown_text() const {
  return text_->text();
}

void MessageBox::answer(bool yes) {
  answer_ = yes;
  window_->hide();
}

bool MessageBox::run() {
  answer_ = false;
  centre_on_screen(*window_);
  window_->show();
  (no_ != nullptr ? no_ : ok_)->take_focus();
  while (window_->shown()) Fl::wait();
  return kind_ != BoxKind::Question || answer_;
}

bool show_box(BoxKind kind, const std::string& text) {
  MessageBox box(kind, text);
  return box.run();
}

}  // namespace starcz::fltk
