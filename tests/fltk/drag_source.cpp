// A stand-in for a file manager in the end-to-end tests: a small window at
// the top left corner of the screen that, dragged with the mouse, drops
// TEXT (a URI list) wherever the pointer is let go, by FLTK's drag and drop.
//   starcz_drag_source TEXT
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstring>

namespace {

class Source : public Fl_Box {
 public:
  Source(int w, int h, const char* text) : Fl_Box(0, 0, w, h, "drag me"), text_(text) {}
  int handle(int event) override {
    switch (event) {
      case FL_PUSH: return 1;
      case FL_DRAG:
        Fl::copy(text_, static_cast<int>(std::strlen(text_)), 0);
        Fl::dnd();
        return 1;
      default: return Fl_Box::handle(event);
    }
  }

 private:
  const char* text_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: starcz_drag_source TEXT\n");
    return 2;
  }
  Fl_Window window(0, 0, 120, 60, "starcz-drag-source");
  Source source(120, 60, argv[1]);
  window.end();
  window.show();
  return Fl::run();
}
