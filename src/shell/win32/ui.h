// Small Win32 helpers shared by the two forms: DPI scaling, the message font,
// Unicode texts, controls, client-size placement and the three kinds of box.
#pragma once

#include <windows.h>

#include <string>

namespace starcz::win32 {

// Sizes in the forms are pixels at 96 dpi.
UINT dpi_of(HWND window);
int scaled(int pixels, UINT dpi);
// The system's message font face at the forms' 8-point size, a little smaller
// where `must_fit` would be wider than `width` designed pixels; the caller deletes it.
HFONT message_font(UINT dpi, const std::string& must_fit = {}, int width = 0);

void set_text(HWND window, const std::string& utf8);
HWND make_control(HWND parent, const wchar_t* window_class, const std::string& text, DWORD style, int id);
void place(HWND control, int left, int top, int width, int height, UINT dpi);
// A control's rectangle in its parent's client area.
RECT place_in_parent(HWND control);
// Gives a label the width and height of its text (at least the height given).
void fit_label(HWND label, int left, int top, int min_height, UINT dpi);
// Sizes the window for a client area and centres it on its monitor.
void size_and_centre(HWND window, int client_width, int client_height, UINT dpi);

// A plain message: the application title, no icon, one OK button.
void message_box(HWND owner, const std::string& text);
// An error as the error box shows it: full stop rule, stop icon, OK.
void error_box(HWND owner, const std::string& error_text);
// A question: the application title, the question icon, Yes and No in the
// system's words, No the default (Yes undoes an install); true for Yes.
bool question_box(HWND owner, const std::string& text);

}  // namespace starcz::win32
