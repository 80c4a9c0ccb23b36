// The forms' window procedure, DPI change and colours of static texts.
#include "shell/win32/form.h"

#include "files/wide_win32.h"

namespace starcz::win32 {
namespace {

constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED, missing from older headers

void register_form_class(const wchar_t* name, bool with_icon) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.hInstance = GetModuleHandleW(nullptr);
  if (GetClassInfoExW(wc.hInstance, name, &wc)) return;  // registered already
  // Messages sent while CreateWindowExW runs get the default handling; create_window puts in
  // Form::procedure afterwards.
  wc.lpfnWndProc = DefWindowProcW;
  if (with_icon) {
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
    wc.hIconSm =
        static_cast<HICON>(LoadImageW(wc.hInstance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  }
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  // A class background may be a system colour's index plus one in place of a brush handle, so
  // there is no brush to delete.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

}  // namespace

Form::~Form() {
  if (font_ != nullptr) DeleteObject(font_);
}

void Form::create_window(const wchar_t* class_name, bool with_icon, DWORD ex_style, DWORD style,
                         const std::string& caption, HWND owner) {
  register_form_class(class_name, with_icon);
  hwnd_ = CreateWindowExW(ex_style, class_name, files::to_wide(caption).c_str(), style, CW_USEDEFAULT,
                          CW_USEDEFAULT, 0, 0, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
  // The pointer goes in before the procedure, so the first message that procedure gets already
  // finds its form. WM_CREATE has passed by then and never reaches handle().
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Form::procedure));
}

LRESULT CALLBACK Form::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return self != nullptr ? self->handle(message, wparam, lparam)
                         : DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Form::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wparam);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      // A system brush, owned by Windows and not to be deleted; it fills the control in the same
      // colour as the text background set above.
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case kDpiChanged: {  // the window moved to a monitor of another DPI
      // Both halves of wparam hold the new DPI, for example 144 at 150 % scaling. The controls and
      // their font are laid out first, then the window takes the rectangle Windows suggests.
      lay_out_at(HIWORD(wparam));
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

void Form::lay_out_at(UINT dpi) {
  dpi_ = dpi;
  layout();
}

void Form::use_font(HFONT font, std::initializer_list<HWND> controls) {
  // The controls only borrow the font, so they get the new one before the old one is deleted. The
  // form then owns `font` until the next call or its destructor; it must not be the font already
  // held, which is deleted here.
  for (HWND control : controls) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font;
}

}  // namespace starcz::win32
