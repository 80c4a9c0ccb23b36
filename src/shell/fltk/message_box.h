// The modal message box, error box and question box, titled with the
// application title: OK, or Ano and Ne. Windows get them as a BoxFn so tests
// can record them and answer the questions.
#pragma once

#include <functional>
#include <memory>
#include <string>

class Fl_Button;
class Fl_Double_Window;

namespace starcz::fltk {

class AutoLabel;

// No icon / the stop icon / the question icon.
enum class BoxKind { Message, Error, Question };
// Shows a box and returns the answer: true for Ano. A message or an error
// box answers true however it is closed.
using BoxFn = std::function<bool(BoxKind, const std::string&)>;

class MessageBox {
 public:
  MessageBox(BoxKind kind, const std::string& text);
  ~MessageBox();
  // Shows the box at the centre of the screen and returns when the player
  // presses a button, Enter or Esc, or closes it; the answer as BoxFn's.
  // Enter presses OK, in a question Ne (Ano undoes an install), unless the
  // player moved the focus to Ano; Esc and the close box answer Ne.
  bool run();

  Fl_Double_Window& window() { return *window_; }
  Fl_Button& ok() { return *ok_; }
  Fl_Button& yes() { return *ok_; }  // the same button: Ano in a question
  Fl_Button* no() { return no_; }    // only in a question
  const std::string& shown_text() const;
  bool has_icon() const { return kind_ != BoxKind::Message; }

 private:
  void answer(bool yes);

  std::unique_ptr<Fl_Double_Window> window_;
  Fl_Button* ok_ = nullptr;
  Fl_Button* no_ = nullptr;
  AutoLabel* text_ = nullptr;
  BoxKind kind_;
  bool answer_ = false;
};

// What the program shows: a real MessageBox.
bool show_box(BoxKind kind, const std::string& text);

}  // namespace starcz::fltk
