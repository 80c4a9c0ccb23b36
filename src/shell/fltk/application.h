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

// Whether a window can be shown here: false without a display to talk to
// (no DISPLAY, or its server refuses), where FLTK would only end the program
// with "Can't open display:".
bool can_open_display();
// What star-cz says then, in Czech and in English.
inline constexpr const char* kNoDisplay =
    "star-cz: Zde nelze otevřít okno (není k dispozici grafický displej).\n"
    "Bez okna překlad nainstaluje příkaz: star-cz-cli ADRESÁŘ_HRY\n"
    "star-cz: no window can be opened here (there is no display).\n"
    "To install without a window: star-cz-cli GAMEDIR\n";

// Opens the display and sets the look and the scale; call before any window is made.
void init_application();
void centre_on_screen(Fl_Window& window);
// A text shown as a widget label or menu item exactly as it is: "&" and "@"
// would otherwise mark a shortcut or a symbol.
std::string literal_label(const std::string& text);

}  // namespace starcz::fltk
