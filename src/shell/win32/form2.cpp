// Form2: the folder dialog. The list shows the chain from the drive's root to
// the current folder, then the current folder's subfolders.
#include "shell/win32/form2.h"

#include <exception>

#include "files/files.h"
#include "files/folders.h"
#include "files/wide_win32.h"
#include "shell/texts.h"
#include "shell/win32/ui.h"

namespace starcz::win32 {
namespace {

constexpr wchar_t kClassName[] = L"StarCzForm2";
constexpr int kClientWidth = 164;
constexpr int kClientHeight = 249;
constexpr int kItemHeight = 16;
constexpr int kIndent = 8;
constexpr int kDriveComboId = 201;
constexpr int kFolderListId = 202;
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME;

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

// The root of a folder: "d:\" or "\\server\share\".
std::string root_of(const std::string& folder) {
  if (folder.size() >= 2 && is_separator(folder[0]) && is_separator(folder[1])) {
    std::string::size_type at = folder.find_first_of("\\/", 2);
    if (at != std::string::npos) at = folder.find_first_of("\\/", at + 1);
    return (at == std::string::npos ? folder : folder.substr(0, at)) + "\\";
  }
  return folder.substr(0, std::min<std::string::size_type>(folder.size(), 2)) + "\\";
}

// The folders from the root down to the folder itself, as full paths.
std::vector<std::string> chain_of(const std::string& folder) {
  const std::string root = root_of(folder);
  std::vector<std::string> chain{root};
  std::string path = root;
  std::string::size_type at = root.size();
  while (at < folder.size()) {
    std::string::size_type end = folder.find_first_of("\\/", at);
    if (end == std::string::npos) end = folder.size();
    if (end > at) {
      if (path.back() != '\\') path += '\\';
      path += folder.substr(at, end - at);
      chain.push_back(path);
    }
    at = end + 1;
  }
  return chain;
}

std::string name_of(const std::string& path, int level) {
  if (level == 0) return path;
  return path.substr(path.find_last_of('\\') + 1);
}

std::string drive_of(const std::string& folder) {
  std::string drive = folder.substr(0, std::min<std::string::size_type>(folder.size(), 2));
  if (!drive.empty() && drive[0] >= 'A' && drive[0] <= 'Z')
    drive[0] = static_cast<char>(drive[0] - 'A' + 'a');
  return drive;
}

}  // namespace

Form2::~Form2() {
  if (font_ != nullptr) DeleteObject(font_);
}

void Form2::create(HWND owner) {
  register_form_class(kClassName, false);
  hwnd_ =
      CreateWindowExW(kExStyle, kClassName, files::to_wide(texts::kFolderCaption).c_str(), kStyle,
                      CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Form2::procedure));

  DriveComboBox1 = make_control(hwnd_, L"COMBOBOX", "",
                                WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kDriveComboId);
  DirectoryListBox1 = make_control(hwnd_, L"LISTBOX", "",
                                   WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_BORDER | LBS_NOTIFY |
                                       LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
                                   kFolderListId);
  BitBtn1 = make_control(hwnd_, L"BUTTON", texts::kOk, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK);
  BitBtn2 = make_control(hwnd_, L"BUTTON", texts::kCancel, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL);
  layout(dpi_of(hwnd_));

  fill_drives();
  std::string start = files::native().current_folder();
  if (!enter(start)) {
    current_ = start;  // shown as a bare chain; a later opening can still move on
  }
}

void Form2::layout(UINT dpi) {
  dpi_ = dpi;
  HFONT old = font_;
  font_ = message_font(dpi);
  for (HWND control : {DriveComboBox1, DirectoryListBox1, BitBtn1, BitBtn2}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  }
  if (old != nullptr) DeleteObject(old);
  // A drop-down list is given the height of its open list; its closed height follows the font.
  place(DriveComboBox1, 8, 8, 145, 200, dpi);
  place(DirectoryListBox1, 8, 40, 145, 161, dpi);
  SendMessageW(DirectoryListBox1, LB_SETITEMHEIGHT, 0, scaled(kItemHeight, dpi));
  place(BitBtn1, 8, 216, 57, 25, dpi);
  place(BitBtn2, 80, 216, 75, 25, dpi);
}

void Form2::fill_drives() {
  drives_ = files::list_drives();
  SendMessageW(DriveComboBox1, CB_RESETCONTENT, 0, 0);
  for (const std::string& root : drives_) {
    SendMessageW(DriveComboBox1, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(files::to_wide(drive_of(root)).c_str()));
  }
}

bool Form2::enter(const std::string& folder) {
  std::vector<std::string> subfolders;
  try {
    subfolders = files::native().list_subfolders(folder);
  } catch (const std::exception& e) {
    error_box(hwnd_, e.what());
    return false;
  }
  current_ = folder;
  entries_.clear();
  int level = 0;
  for (const std::string& path : chain_of(folder)) entries_.push_back({path, level++});
  const std::string& base = entries_.back().path;
  for (const std::string& name : subfolders) {
    entries_.push_back({base + (base.back() == '\\' ? "" : "\\") + name, level});
  }

  SendMessageW(DirectoryListBox1, WM_SETREDRAW, FALSE, 0);
  SendMessageW(DirectoryListBox1, LB_RESETCONTENT, 0, 0);
  for (const Entry& entry : entries_) {
    SendMessageW(DirectoryListBox1, LB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(files::to_wide(name_of(entry.path, entry.level)).c_str()));
  }
  SendMessageW(DirectoryListBox1, LB_SETCURSEL, static_cast<WPARAM>(level - 1), 0);
  SendMessageW(DirectoryListBox1, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(DirectoryListBox1, nullptr, TRUE);

  const std::string drive = drive_of(folder);
  for (std::size_t i = 0; i < drives_.size(); ++i) {
    if (drive_of(drives_[i]) == drive) SendMessageW(DriveComboBox1, CB_SETCURSEL, i, 0);
  }
  return true;
}

void Form2::drive_chosen() {
  const LRESULT chosen = SendMessageW(DriveComboBox1, CB_GETCURSEL, 0, 0);
  if (chosen < 0 || static_cast<std::size_t>(chosen) >= drives_.size()) return;
  // On failure the selector keeps showing the new drive; the list stays.
  enter(files::drive_folder(drives_[static_cast<std::size_t>(chosen)]));
}

void Form2::draw_item(const DRAWITEMSTRUCT& item) {
  if (item.itemID == static_cast<UINT>(-1) || item.itemID >= entries_.size()) return;
  const Entry& entry = entries_[item.itemID];
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT text = item.rcItem;
  text.left += scaled(2 + kIndent * entry.level, dpi_);
  const std::wstring name = files::to_wide(name_of(entry.path, entry.level));
  DrawTextW(item.hDC, name.c_str(), static_cast<int>(name.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(item.hDC, &item.rcItem);
}

bool Form2::show_modal(HWND owner) {
  size_and_centre(hwnd_, kClientWidth, kClientHeight, dpi_);
  open_ = true;
  result_ = false;
  EnableWindow(owner, FALSE);
  ShowWindow(hwnd_, SW_SHOW);
  SetFocus(DriveComboBox1);
  MSG message;
  bool quit = false;
  while (open_) {
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
      quit = true;
      break;
    }
    if (!IsDialogMessageW(hwnd_, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  // The owner first, so that activation goes back to it and not elsewhere.
  EnableWindow(owner, TRUE);
  ShowWindow(hwnd_, SW_HIDE);
  SetActiveWindow(owner);
  if (quit) PostQuitMessage(static_cast<int>(message.wParam));
  return result_ && !quit;
}

void Form2::finish(bool ok) {
  result_ = ok;
  open_ = false;
}

LRESULT CALLBACK Form2::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<Form2*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return self != nullptr ? self->handle(message, wparam, lparam)
                         : DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Form2::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK: finish(true); return 0;
        case IDCANCEL: finish(false); return 0;
        case kFolderListId:
          if (HIWORD(wparam) == LBN_DBLCLK) {
            const LRESULT at = SendMessageW(DirectoryListBox1, LB_GETCURSEL, 0, 0);
            if (at >= 0 && static_cast<std::size_t>(at) < entries_.size()) {
              const std::string chosen = entries_[static_cast<std::size_t>(at)].path;
              if (!enter(chosen)) {
                // The list stays where it was, with the current folder marked.
                SendMessageW(DirectoryListBox1, LB_SETCURSEL,
                             static_cast<WPARAM>(chain_of(current_).size() - 1), 0);
              }
            }
            return 0;
          }
          break;
        case kDriveComboId:
          if (HIWORD(wparam) == CBN_SELCHANGE) {
            drive_chosen();
            return 0;
          }
          break;
      }
      break;
    case DM_GETDEFID: return MAKELRESULT(IDOK, DC_HASDEFID);
    case WM_DRAWITEM:
      if (wparam == kFolderListId) {
        draw_item(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
        return TRUE;
      }
      break;
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wparam);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case 0x02E0: {  // WM_DPICHANGED
      layout(HIWORD(wparam));
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_CLOSE:  // the close box cancels
      finish(false);
      return 0;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

}  // namespace starcz::win32
