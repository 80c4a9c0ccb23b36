// The modal message box and error box, titled with the application title,
// with one OK button. Windows get them as a BoxFn so tests can record them.
#pragma once

#include <functional>
#include <memory>
#include <string>

class Fl_Button;
class Fl_Double_Window;

namespace starcz::fltk {

class AutoLabel;

enum class BoxKind { Message, Error };  // no icon / the stop icon
using BoxFn = std::function<void(BoxKind, const std::string&)>;

class MessageBox {
 public:
  MessageBox(BoxKind kind, const std::string& text);
  ~MessageBox();
  // Shows the box at the centre of the screen and returns when the player
  // presses OK, Enter or Esc, or closes it.
  void run();

  Fl_Double_Window& window() { return *window_; }
  Fl_Button& ok() { return *ok_; }
  const std::string& shown_text() const;
  bool has_icon() const { return has_icon_; }

 private:
  std::unique_ptr<Fl_Double_Window> window_;
  Fl_Button* ok_ = nullptr;
  AutoLabel* text_ = nullptr;
  bool has_icon_;
};

// What the program shows: a real MessageBox.
void show_box(BoxKind kind, const std::string& text);

}  // namespace starcz::fltk
