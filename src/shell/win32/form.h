// The part both forms share: a window whose messages reach its form object,
// the controls' font at the window's DPI and the move to a monitor of another
// DPI, and the button face behind static texts.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

namespace starcz::win32 {

class Form {
 public:
  Form() = default;
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  HWND hwnd() const { return hwnd_; }

 protected:
  // Registers the window class once (button-face background, arrow cursor,
  // the program's icon when asked for) and creates the window in hwnd_;
  // from then on its messages reach handle().
  void create_window(const wchar_t* class_name, bool with_icon, DWORD ex_style, DWORD style,
                     const std::string& caption, HWND owner);
  // A form's own messages; it passes on the rest to Form::handle.
  virtual LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  // Places the controls and gives them their font for dpi_.
  virtual void layout() = 0;
  void lay_out_at(UINT dpi);
  // Gives the controls `font` and deletes the one they had.
  void use_font(HFONT font, std::initializer_list<HWND> controls);

  HWND hwnd_ = nullptr;
  UINT dpi_ = 96;

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  HFONT font_ = nullptr;
};

}  // namespace starcz::win32
