// The application's look, shared by every window: font, sizes, button texts,
// and placing a window at the centre of the screen.
#pragma once

#include <string>

class Fl_Window;

namespace starcz::geometry {
struct Box;  // shell/form_geometry.h
}

namespace starcz::fltk {

// A sans serif close to the 8-point system font at 96 pixels per inch; at
// 10 pixels the texts keep the layout (the status line ends before Label2).
inline constexpr int kFontSize = 10;

// How much larger than at 96 pixels per inch the windows are drawn: from the
// X server's Xft.dpi (as HiDPI desktops set it), else GDK_SCALE, else 1.
// Either may be missing (nullptr) or unreadable.
double scale_for(const char* xft_dpi, const char* gdk_scale);
double ui_scale();
// Set by init_application from the display; tests set it themselves.
void set_ui_scale(double scale);
// A length at 96 pixels per inch, and a box of the forms' table, at the scale.
int px(int length);
geometry::Box px(const geometry::Box& box);
// The font size at the scale.
int font_size();

// Opens the display and sets the look and the scale; call before any window is made.
void init_application();
void centre_on_screen(Fl_Window& window);
// A text shown as a widget label or menu item exactly as it is: "&" and "@"
// would otherwise mark a shortcut or a symbol.
std::string literal_label(const std::string& text);

}  // namespace starcz::fltk
