// Win32 helpers for the forms; the newer DPI calls are looked up at run time
// so that the program still starts on systems that lack them.
#include "shell/win32/ui.h"

#include <algorithm>
#include <cwchar>

#include "files/errors.h"
#include "files/wide_win32.h"
#include "shell/texts.h"

namespace starcz::win32 {
namespace {

// Looks a function up in the already loaded user32.dll; null means the system lacks it, so a
// caller tests the result before calling. Function must name the exact signature, WINAPI included,
// since the cast cannot check it.
template <typename Function>
Function user32_function(const char* name) {
  FARPROC found = GetProcAddress(GetModuleHandleW(L"user32.dll"), name);
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

// The resolution of the whole screen, for when no per-window value can be had; a reported 0 or
// less becomes 96, which leaves designed sizes as they are.
UINT screen_dpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

}  // namespace

UINT dpi_of(HWND window) {
  // Being static, the lookup runs at the first call and its answer, found or null, is kept for
  // later ones.
  static const auto for_window = user32_function<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  // Three cases end in 0 here and so fall to screen_dpi(): the function is missing, the window is
  // null, or the call itself returned 0.
  const UINT dpi = for_window != nullptr && window != nullptr ? for_window(window) : 0;
  return dpi != 0 ? dpi : screen_dpi();
}

int scaled(int pixels, UINT dpi) {
  // MulDiv rounds to the nearest pixel instead of cutting off: 11 designed pixels at 144 dpi are
  // 16.5, which gives 17.
  return MulDiv(pixels, static_cast<int>(dpi), 96);
}

namespace {

// Width of a text in a font, in pixels.
int text_width(HFONT font, const std::wstring& text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size.cx;
}

// The system's face at the forms' designed size (8 points), so that the
// fixed layout holds whatever size the system's message font has; a pixel
// smaller at a time while `must_fit` is wider than `width`.
HFONT at_designed_size(LOGFONTW font, UINT dpi, const std::string& must_fit, int width) {
  // An empty must_fit ends the loop below at its first font. Otherwise heights go down from
  // scaled(11) to scaled(9): at 96 dpi 11, 10, 9, at 144 dpi 17 down to 14. The smallest is
  // returned even if the text is still too wide, so the loop ends.
  const std::wstring text = files::to_wide(must_fit);
  for (int height = scaled(11, dpi);; --height) {
    // A negative height asks for the character height without internal leading; a positive one
    // would mean the cell height and give smaller letters.
    font.lfHeight = -height;
    font.lfWidth = 0;
    HFONT made = CreateFontIndirectW(&font);
    if (text.empty() || height <= scaled(9, dpi) || text_width(made, text) <= scaled(width, dpi)) return made;
    // A rejected font is freed before the next try; the one returned belongs to the caller.
    DeleteObject(made);
  }
}

}  // namespace

HFONT message_font(UINT dpi, const std::string& must_fit, int width) {
  static const auto for_dpi =
      user32_function<BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT)>("SystemParametersInfoForDpi");
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  // If the per-DPI call is missing or fails, the plain one is tried. The size it reports may
  // belong to another DPI, which does no harm because at_designed_size() replaces the height and
  // width.
  if ((for_dpi != nullptr && for_dpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) ||
      SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    return at_designed_size(metrics.lfMessageFont, dpi, must_fit, width);
  }
  LOGFONTW fallback{};
  fallback.lfWeight = FW_NORMAL;
  fallback.lfCharSet = DEFAULT_CHARSET;
  wcscpy(fallback.lfFaceName, L"MS Shell Dlg");
  return at_designed_size(fallback, dpi, must_fit, width);
}

void set_text(HWND window, const std::string& utf8) {
  SetWindowTextW(window, files::to_wide(utf8).c_str());
}

HWND make_control(HWND parent, const wchar_t* window_class, const std::string& text, DWORD style, int id) {
  // The control starts with no size, so it needs place() or fit_label() before it can be seen. For
  // a child window the menu parameter carries the control's id. WS_VISIBLE is not added here; it
  // has to come in with style.
  return CreateWindowExW(0, window_class, files::to_wide(text).c_str(), WS_CHILD | style, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                         nullptr);
}

void place(HWND control, int left, int top, int width, int height, UINT dpi) {
  // Position and size are rounded separately, so neighbours may overlap by a pixel: at 144 dpi
  // left 11 and width 11 end at 17 + 17 = 34, while scaled(22) is 33.
  SetWindowPos(control, nullptr, scaled(left, dpi), scaled(top, dpi), scaled(width, dpi), scaled(height, dpi),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT place_in_parent(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  // The rectangle is mapped as two points, its top left and bottom right corners. The result is in
  // real pixels, so it must not go through place(), which would scale it again.
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void fit_label(HWND label, int left, int top, int min_height, UINT dpi) {
  const int length = GetWindowTextLengthW(label);
  // One character more than the text, for the terminator GetWindowTextW writes; the resize below
  // drops it again.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(label, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  HDC dc = GetDC(label);
  // A fresh DC has the system font, so the label's own must be selected or the measure would be
  // wrong. Text and font therefore have to be set before this is called.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), length, &extent);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  const int height = std::max<int>(extent.cy, scaled(min_height, dpi));
  // The measured extent is already in real pixels and is not scaled again, unlike left, top and
  // min_height.
  SetWindowPos(label, nullptr, scaled(left, dpi), scaled(top, dpi), extent.cx, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void size_and_centre(HWND window, int client_width, int client_height, UINT dpi) {
  static const auto adjust_for_dpi =
      user32_function<BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
  RECT frame{0, 0, scaled(client_width, dpi), scaled(client_height, dpi)};
  if (adjust_for_dpi != nullptr) {
    adjust_for_dpi(&frame, style, FALSE, ex_style, dpi);
  } else {
    AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  }
  // AdjustWindowRect moves the left and top edges below zero, so the outer size is the difference
  // of the edges: -8 to 408 is 416 wide for a client width of 400.
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& screen = monitor.rcMonitor;
  // The monitor's own left edge is added because a second monitor does not start at 0.
  const int left = screen.left + (screen.right - screen.left - width) / 2;
  const int top = screen.top + (screen.bottom - screen.top - height) / 2;
  SetWindowPos(window, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void message_box(HWND owner, const std::string& text) {
  MessageBoxW(owner, files::to_wide(text).c_str(), files::to_wide(texts::kApplicationTitle).c_str(), MB_OK);
}

void error_box(HWND owner, const std::string& error_text) {
  MessageBoxW(owner, files::to_wide(error_box_text(error_text)).c_str(),
              files::to_wide(texts::kApplicationTitle).c_str(), MB_OK | MB_ICONSTOP);
}

bool question_box(HWND owner, const std::string& text) {
  // A box that cannot be made (0) answers No, as closing it would.
  return MessageBoxW(owner, files::to_wide(text).c_str(), files::to_wide(texts::kApplicationTitle).c_str(),
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

}  // namespace starcz::win32
