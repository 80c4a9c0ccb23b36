// The application's look, shared by every window: font, sizes, button texts,
// and placing a window at the centre of the screen.
#pragma once

#include <string>

class Fl_Window;

namespace starcz::fltk {

// A sans serif close to the 8-point system font at 96 pixels per inch; at
// 10 pixels the texts keep the layout (the status line ends before Label2).
inline constexpr int kFontSize = 10;

// Opens the display and sets the look; call before any window is made.
void init_application();
void centre_on_screen(Fl_Window& window);
// A text shown as a widget label or menu item exactly as it is: "&" and "@"
// would otherwise mark a shortcut or a symbol.
std::string literal_label(const std::string& text);

}  // namespace starcz::fltk
