#include "shell/fltk/application.h"

// Before X11's headers, whose macros Button1 to Button5 would break it.
// clang-format off
#include "shell/form_geometry.h"
// clang-format on

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/x.H>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "shell/texts.h"

namespace starcz::fltk {
namespace {

double scale_ = 1.0;

double number(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  return end != nullptr && *end == '\0' && std::isfinite(value) ? value : 0;
}

}  // namespace

double scale_for(const char* xft_dpi, const char* gdk_scale) {
  double scale = number(xft_dpi) / 96;
  if (scale <= 0) scale = std::floor(number(gdk_scale));  // GDK_SCALE is a whole number
  if (scale <= 0) scale = 1;
  return std::clamp(scale, 1.0, 4.0);  // below 96 the 8-point texts would no longer fit
}

double ui_scale() {
  return scale_;
}

void set_ui_scale(double scale) {
  scale_ = scale;
  FL_NORMAL_SIZE = font_size();
  Fl::scrollbar_size(px(16));
}

int px(int length) {
  return static_cast<int>(std::lround(length * scale_));
}

geometry::Box px(const geometry::Box& box) {
  return {px(box.left), px(box.top), px(box.width), px(box.height)};
}

int font_size() {
  return px(kFontSize);
}

bool can_open_display() {
#ifdef __APPLE__
  return true;
#else
  // A connection of its own, closed again: FLTK opens its own with its error handlers.
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XCloseDisplay(display);
  return true;
#endif
}

void init_application() {
  fl_open_display();
#ifdef __APPLE__
  set_ui_scale(1.0);  // the system scales the whole window itself
#else
  set_ui_scale(scale_for(XGetDefault(fl_display, "Xft", "dpi"), std::getenv("GDK_SCALE")));
#endif
  Fl::visible_focus(1);
  fl_ok = texts::kOk;
  fl_close = texts::kOk;
  fl_message_title_default(texts::kApplicationTitle);
}

void centre_on_screen(Fl_Window& window) {
  int x = 0, y = 0, w = 0, h = 0;
  Fl::screen_work_area(x, y, w, h, 0);
  window.position(x + (w - window.w()) / 2, y + (h - window.h()) / 2);
}

std::string literal_label(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&' || c == '@') out += c;  // doubled, they stand for themselves
    out += c;
  }
  return out;
}

}  // namespace starcz::fltk
