// Form1: the main window and the Start, Zavřít and Změna adresáře handlers.
#include "shell/win32/form1.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "files/files.h"
#include "files/path_pieces.h"
#include "files/wide_win32.h"
#include "shell/folder_line.h"
#include "shell/form_geometry.h"
#include "shell/sequence.h"
#include "shell/start.h"
#include "shell/texts.h"
#include "shell/win32/busy_window.h"
#include "shell/win32/elevation_system.h"
#include "shell/win32/ui.h"

namespace starcz::win32 {
namespace {

using geometry::kForm1;

constexpr wchar_t kClassName[] = L"StarCzForm1";
constexpr int kButton1Id = 101;
constexpr int kButton2Id = 102;
constexpr int kButton3Id = 103;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

// A label sized to its text from its place in the table.
void fit_label(HWND label, const geometry::Box& box, UINT dpi) {
  win32::fit_label(label, box.left, box.top, box.height, dpi);
}

// The folder line's text in the label's font: a long folder shows its end.
std::string folder_shown(HWND label, const std::string& folder, UINT dpi) {
  HDC dc = GetDC(label);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
  std::string shown = folder_line(folder, scaled(kFolderLineWidth, dpi), [dc](const std::string& text) {
    const std::wstring wide = files::to_wide(text);
    SIZE extent{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
    return static_cast<int>(extent.cx);
  });
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  return shown;
}

}  // namespace

Form1::Form1(Form2& folderDialog) : Form2_(folderDialog) {}

void Form1::create(int show) {
  create_window(kClassName, true, 0, kStyle, texts::kMainCaption, nullptr);

  // Creation order is the tab order: Start, Zavřít, Změna adresáře.
  Label1 = make_control(hwnd_, L"STATIC", texts::kReady, WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0);
  Label2 = make_control(hwnd_, L"STATIC", "", WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0);
  ProgressBar1 = make_control(hwnd_, PROGRESS_CLASSW, "", WS_VISIBLE, 0);
  Button1 =
      make_control(hwnd_, L"BUTTON", texts::kStart, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, kButton1Id);
  Button2 =
      make_control(hwnd_, L"BUTTON", texts::kClose, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, kButton2Id);
  Button3 = make_control(hwnd_, L"BUTTON", texts::kChangeFolder, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                         kButton3Id);
  SendMessageW(ProgressBar1, PBM_SETRANGE32, 0, 100);
  SendMessageW(ProgressBar1, PBM_SETPOS, 0, 0);
  FormCreate();

  lay_out_at(dpi_of(hwnd_));
  size_and_centre(hwnd_, kForm1.client.width, kForm1.client.height, dpi_);
  ShowWindow(hwnd_, show);
  UpdateWindow(hwnd_);
  SetFocus(Button1);
}

void Form1::FormCreate() {
  GameDir = texts::kDefaultGameDir;
  set_text(Label2, GameDir);
}

void Form1::show_game_dir() {
  set_text(Label2, folder_shown(Label2, GameDir, dpi_));
  fit_label(Label2, kForm1.Label2, dpi_);
}

void Form1::layout() {
  // The first status text must end before GameDir begins.
  use_font(message_font(dpi_, texts::kReady, kForm1.Label2.left - kForm1.Label1.left - 4),
           {Label1, Label2, ProgressBar1, Button1, Button2, Button3});
  fit_label(Label1, kForm1.Label1, dpi_);
  show_game_dir();  // the font changed: so may what of a long folder fits
  for (const auto& [control, box] :
       {std::pair{ProgressBar1, kForm1.ProgressBar1}, std::pair{Button1, kForm1.Button1},
        std::pair{Button2, kForm1.Button2}, std::pair{Button3, kForm1.Button3}}) {
    place(control, box.left, box.top, box.width, box.height, dpi_);
  }
}

LRESULT Form1::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ACTIVATE:
      // As a dialog does: a message box or the folder dialog took the focus;
      // it comes back to a button, never to the bare window.
      if (LOWORD(wparam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && GetParent(focus) == hwnd_) focused_ = focus;
      } else {
        focus_a_button();
      }
      return 0;
    case WM_COMMAND:
      if (busy_) return 0;  // a click sent by another program while the sequence runs
      if (HIWORD(wparam) == BN_CLICKED) {
        switch (LOWORD(wparam)) {
          case kButton1Id: Button1Click(); return 0;
          case kButton2Id: Button2Click(); return 0;
          case kButton3Id: Button3Click(); return 0;
        }
      }
      break;
    case WM_CLOSE:
      if (!busy_) DestroyWindow(hwnd_);
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
  }
  return Form::handle(message, wparam, lparam);
}

void Form1::Button1Click() {
  // A protected game folder: offer to start again with administrator rights.
  SystemElevation elevation(hwnd_);
  if (before_start(files::native(), GameDir, elevation) == BeforeStart::Relaunched) {
    DestroyWindow(hwnd_);
    return;
  }
  // The window takes no input until the sequence ends, yet answers Windows
  // meanwhile: it is never "Not Responding", and nobody closes it mid-install.
  busy_ = true;
  const StartOutcome outcome = run_beside_window(
      *this, [this](WindowOps& window) { return press_start(files::native(), GameDir, window); });
  busy_ = false;
  if (outcome.error) error_box(hwnd_, *outcome.error);
  // The box took the focus with it; a button gets it back, so that the keyboard works on.
  focused_ = nullptr;
  focus_a_button();
}

void Form1::focus_a_button() {
  const HWND button = focused_ != nullptr && IsWindowEnabled(focused_) ? focused_
                      : IsWindowEnabled(Button1)                       ? Button1
                                                                       : Button2;
  // The dialog manager presses the default button on Enter: the focused one is it, as in a dialog.
  for (HWND b : {Button1, Button2, Button3}) {
    SendMessageW(b, BM_SETSTYLE, b == button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
  SetFocus(button);
}

void Form1::take_game_dir(const std::string& folder) {
  GameDir = files::with_trailing_separator(folder, '\\');
  show_game_dir();
}

void Form1::Button2Click() {
  SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void Form1::Button3Click() {
  if (!Form2_.show_modal(hwnd_)) return;
  GameDir = files::with_trailing_separator(Form2_.folder(), '\\');  // a root such as "d:\" has one already
  show_game_dir();
}

void Form1::set_status(const std::string& text) {
  if (text == status_) return;
  status_ = text;
  const RECT before = place_in_parent(Label1);
  set_text(Label1, text);
  fit_label(Label1, kForm1.Label1, dpi_);
  const RECT after = place_in_parent(Label1);
  // On screen before the next stage begins: paint now. Only where the old
  // and the new text lie: the rest is unchanged, and the whole window's
  // themed controls take tens of milliseconds to paint, which the stages wait for.
  RECT changed;
  UnionRect(&changed, &before, &after);
  RedrawWindow(hwnd_, &changed, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void Form1::set_progress_max(int max) {
  progress_max_ = max;
  SendMessageW(ProgressBar1, PBM_SETRANGE32, 0, max);
  UpdateWindow(ProgressBar1);
  drawn_fill_ = -1;
}

// Drawn only when the bar's filled pixels change: thousands of entries move
// it by a few hundred pixels.
void Form1::set_progress_position(int position) {
  RECT bar;
  GetClientRect(ProgressBar1, &bar);
  const int shown = std::clamp(position, 0, std::max(progress_max_, 0));
  const int fill = progress_max_ > 0 ? MulDiv(shown, bar.right - bar.left, progress_max_) : 0;
  if (fill == drawn_fill_) return;
  drawn_fill_ = fill;
  SendMessageW(ProgressBar1, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  UpdateWindow(ProgressBar1);
}

void Form1::hide_progress() {
  ShowWindow(ProgressBar1, SW_HIDE);
}
void Form1::disable_folder_button() {
  EnableWindow(Button3, FALSE);
}
void Form1::disable_start_button() {
  EnableWindow(Button1, FALSE);
}
void Form1::show_message(const std::string& text) {
  message_box(hwnd_, text);
}
bool Form1::ask_yes_no(const std::string& text) {
  // On the window's thread while the sequence waits (busy_window.cpp): the
  // box's own loop keeps the window answering, and the box, owned by the
  // window, keeps it disabled until answered.
  return question_box(hwnd_, text);
}

}  // namespace starcz::win32
