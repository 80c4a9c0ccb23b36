// Form2: the folder dialog. The list shows the chain from the drive's root to
// the current folder, then the current folder's subfolders.
#include "shell/win32/form2.h"

#include <exception>
#include <utility>

#include "files/files.h"
#include "files/folders.h"
#include "files/host.h"
#include "files/wide_win32.h"
#include "shell/form_geometry.h"
#include "shell/texts.h"
#include "shell/win32/ui.h"

namespace starcz::win32 {
namespace {

using geometry::kForm2;

// Shows a modal folder picker on a window that is hidden between openings, not destroyed.
// show_modal disables the owner and pumps messages until finish clears open_. A double click, a
// key or a drive change goes to the model first, and show_list then refills both controls from it.
// List lines and model entries share one index, and so do the drive selector's lines and the
// model's roots, so a selection number can be handed straight to the model.
constexpr wchar_t kClassName[] = L"StarCzForm2";
constexpr int kIndent = 8;
constexpr int kDropListHeight = 200;  // the drive selector's open list
constexpr int kDriveComboId = 201;
constexpr int kFolderListId = 202;
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME;

}  // namespace

// The controls come before the model, so messages may arrive while model_ is still null; draw_item
// and list_key test for that.
void Form2::create(HWND owner) {
  create_window(kClassName, false, kExStyle, kStyle, texts::kFolderCaption, owner);

  DriveComboBox1 = make_control(hwnd_, L"COMBOBOX", "",
                                WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kDriveComboId);
  // LBS_NOTIFY is what makes the list report double clicks. LBS_HASSTRINGS keeps the texts in the
  // list box although draw_item paints them, and LBS_NOINTEGRALHEIGHT stops it from shrinking to
  // whole lines.
  DirectoryListBox1 = make_control(hwnd_, L"LISTBOX", "",
                                   WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_BORDER | LBS_NOTIFY |
                                       LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
                                   kFolderListId);
  // With the ids IDOK and IDCANCEL, IsDialogMessageW can turn Enter and Esc into the same
  // WM_COMMAND that a click on these buttons sends.
  BitBtn1 = make_control(hwnd_, L"BUTTON", texts::kOk, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK);
  BitBtn2 = make_control(hwnd_, L"BUTTON", texts::kCancel, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL);
  lay_out_at(dpi_of(hwnd_));

  // At start the list shows the working folder, even one it cannot read.
  model_ = std::make_unique<FolderModel>(files::native(), PathStyle::Windows, files::native_host().drives(),
                                         files::native_host().current_folder(), &files::drive_folder);
  fill_drives();
  show_list();
}

void Form2::layout() {
  use_font(message_font(dpi_), {DriveComboBox1, DirectoryListBox1, BitBtn1, BitBtn2});
  // A drop-down list is given the height of its open list; its closed height follows the font.
  const geometry::Box& combo = kForm2.DriveComboBox1;
  place(DriveComboBox1, combo.left, combo.top, combo.width, kDropListHeight, dpi_);
  const geometry::Box& list = kForm2.DirectoryListBox1;
  place(DirectoryListBox1, list.left, list.top, list.width, list.height, dpi_);
  // The list is owner-drawn with a fixed height, so one call sets the height of all lines; it must
  // be repeated whenever the dpi changes.
  SendMessageW(DirectoryListBox1, LB_SETITEMHEIGHT, 0, scaled(kForm2.item_height, dpi_));
  for (const auto& [button, box] : {std::pair{BitBtn1, kForm2.BitBtn1}, std::pair{BitBtn2, kForm2.BitBtn2}}) {
    place(button, box.left, box.top, box.width, box.height, dpi_);
  }
}

// Adds the drives in the order of roots() to an unsorted selector, which keeps line i equal to
// root i for drive_chosen and show_list.
void Form2::fill_drives() {
  SendMessageW(DriveComboBox1, CB_RESETCONTENT, 0, 0);
  for (std::size_t i = 0; i < model_->roots().size(); ++i) {
    SendMessageW(DriveComboBox1, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(files::to_wide(model_->root_label(i)).c_str()));
  }
}

// The list is refilled only after the model accepted the folder; on an exception the old lines
// stay on screen.
bool Form2::enter(const std::string& folder) {
  try {
    model_->enter(folder);
  } catch (const std::exception& e) {
    error_box(hwnd_, e.what());
    return false;
  }
  show_list();
  return true;
}

void Form2::show_list() {
  // Drawing is off while the lines are replaced, so the half-filled list does not flicker. It has
  // to be on again before the InvalidateRect below.
  SendMessageW(DirectoryListBox1, WM_SETREDRAW, FALSE, 0);
  SendMessageW(DirectoryListBox1, LB_RESETCONTENT, 0, 0);
  for (const FolderModel::Entry& entry : model_->entries()) {
    SendMessageW(DirectoryListBox1, LB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(files::to_wide(entry.name).c_str()));
  }
  SendMessageW(DirectoryListBox1, LB_SETCURSEL, model_->current_entry(), 0);
  SendMessageW(DirectoryListBox1, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(DirectoryListBox1, nullptr, TRUE);
  // CB_SETCURSEL sends no CBN_SELCHANGE, so this does not lead back into drive_chosen.
  SendMessageW(DriveComboBox1, CB_SETCURSEL, model_->chosen_root(), 0);
}

void Form2::drive_chosen() {
  const LRESULT chosen = SendMessageW(DriveComboBox1, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives -1 when nothing is chosen, which must not reach the cast to an unsigned
  // index.
  if (chosen < 0) return;
  try {
    model_->choose_root(static_cast<std::size_t>(chosen));
  } catch (const std::exception& e) {
    // The selector keeps showing the new drive; the list stays.
    error_box(hwnd_, e.what());
    return;
  }
  show_list();
}

void Form2::draw_item(const DRAWITEMSTRUCT& item) {
  if (!model_) return;
  const auto& entries = model_->entries();
  // Windows passes -1 for an empty list that has the focus. The upper bound guards the moments
  // when the list box still holds lines of an earlier, longer set of entries.
  if (item.itemID == static_cast<UINT>(-1) || item.itemID >= entries.size()) return;
  const FolderModel::Entry& entry = entries[item.itemID];
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT text = item.rcItem;
  // Each level indents by 8 designed pixels after a margin of 2: level 2 gives 18, which is 27
  // pixels at 144 dpi.
  text.left += scaled(2 + kIndent * entry.level, dpi_);
  const std::wstring name = files::to_wide(entry.name);
  DrawTextW(item.hDC, name.c_str(), static_cast<int>(name.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  // The focus rectangle is drawn by XOR, so it comes last, over the finished background and text.
  if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(item.hDC, &item.rcItem);
}

bool Form2::show_modal(HWND owner) {
  if (hwnd_ == nullptr) create(owner);
  size_and_centre(hwnd_, kForm2.client.width, kForm2.client.height, dpi_);
  // Both flags are set anew because the same object serves each opening; an earlier OK must not
  // carry over.
  open_ = true;
  result_ = false;
  EnableWindow(owner, FALSE);
  ShowWindow(hwnd_, SW_SHOW);
  SetFocus(DriveComboBox1);
  MSG message;
  bool quit = false;
  while (open_) {
    // GetMessageW returns 0 for WM_QUIT and -1 for an error; both end the dialog.
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
      quit = true;
      break;
    }
    // The list sees its keys first, since IsDialogMessageW would take Enter for the default
    // button.
    if (list_key(message)) continue;
    if (!IsDialogMessageW(hwnd_, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  // The owner first, so that activation goes back to it and not elsewhere.
  EnableWindow(owner, TRUE);
  ShowWindow(hwnd_, SW_HIDE);
  SetActiveWindow(owner);
  // This loop has swallowed WM_QUIT, so it is posted again with its exit code for the program's
  // own message loop to end too.
  if (quit) PostQuitMessage(static_cast<int>(message.wParam));
  return result_ && !quit;
}

void Form2::enter_line(LRESULT at) {
  if (at < 0 || static_cast<std::size_t>(at) >= model_->entries().size()) return;
  // A copy, not a reference: the path belongs to the entries, which the model may rebuild while it
  // enters the folder.
  const std::string chosen = model_->entries()[static_cast<std::size_t>(at)].path;
  if (!enter(chosen)) {
    // The list stays where it was, with the current folder marked.
    SendMessageW(DirectoryListBox1, LB_SETCURSEL, model_->current_entry(), 0);
  }
}

bool Form2::list_key(const MSG& message) {
  if (message.message != WM_KEYDOWN || message.hwnd != DirectoryListBox1 || !model_) return false;
  const std::size_t current = model_->current_entry();
  if (message.wParam == VK_RETURN) {
    // On the current folder itself, Enter is the dialog's OK.
    const LRESULT at = SendMessageW(DirectoryListBox1, LB_GETCURSEL, 0, 0);
    // False hands the key on to IsDialogMessageW, which then presses the default button.
    if (at < 0 || static_cast<std::size_t>(at) == current) return false;
    enter_line(at);
    return true;
  }
  // With a chain of three folders the current one is entry 2, so Backspace enters entry 1. At the
  // root, entry 0, nothing happens, but the key still counts as handled.
  if (message.wParam == VK_BACK) {
    if (current > 0) enter_line(static_cast<LRESULT>(current - 1));  // the chain's folder above
    return true;
  }
  return false;
}

// Only sets flags; the loop in show_modal notices open_ after the current message and does the
// hiding and the owner's re-enabling.
void Form2::finish(bool ok) {
  result_ = ok;
  open_ = false;
}

LRESULT Form2::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK: finish(true); return 0;
        case IDCANCEL: finish(false); return 0;
        case kFolderListId:
          if (HIWORD(wparam) == LBN_DBLCLK) {
            enter_line(SendMessageW(DirectoryListBox1, LB_GETCURSEL, 0, 0));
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
    // IsDialogMessageW asks this to learn which button Enter presses when the focus is not on a
    // push button.
    case DM_GETDEFID: return MAKELRESULT(IDOK, DC_HASDEFID);
    case WM_DRAWITEM:
      if (wparam == kFolderListId) {
        draw_item(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
        return TRUE;
      }
      break;
    case WM_CLOSE:  // the close box cancels
      // Returning 0 keeps WM_CLOSE from the system's default handling, which would destroy the
      // window that the next opening reuses.
      finish(false);
      return 0;
  }
  return Form::handle(message, wparam, lparam);
}

}  // namespace starcz::win32
