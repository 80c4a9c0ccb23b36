// Helpers for the tests that drive the real windows: the application set up
// once, boxes recorded instead of shown, questions given a set answer.
#pragma once

#include <string>
#include <vector>

#include "shell/fltk/application.h"
#include "shell/fltk/message_box.h"

namespace starcz::test {

struct ShownBox {
  fltk::BoxKind kind;
  std::string text;
  bool operator==(const ShownBox&) const = default;
};

class BoxRecorder {
 public:
  fltk::BoxFn fn() {
    return [this](fltk::BoxKind kind, const std::string& text) {
      boxes.push_back({kind, text});
      return kind != fltk::BoxKind::Question || answer;
    };
  }
  std::vector<ShownBox> boxes;
  bool answer = false;  // what a question gets: Ano when true
};

inline void init_once() {
  static const bool done = (fltk::init_application(), true);
  (void)done;
}

}  // namespace starcz::test
