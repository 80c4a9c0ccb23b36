// Form2, the folder dialog: a drive selector and a folder list whose current
// folder is the result, drawing the shared folder-dialog model. Its window
// is made at the first opening, in the working folder; it keeps its folder
// between openings.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "shell/folder_model.h"
#include "shell/win32/form.h"

namespace starcz::win32 {

class Form2 : public Form {
 public:
  // Shows the dialog and waits; true when it closed with OK.
  bool show_modal(HWND owner);
  // The folder list's current folder; a drive's root keeps its "\".
  const std::string& folder() const { return model_->current(); }

 private:
  // Makes the hidden dialog, starting in the program's working folder.
  void create(HWND owner);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam) override;
  void layout() override;
  // Makes a folder current; false (after the error box) when it cannot be entered.
  bool enter(const std::string& folder);
  void show_list();
  void fill_drives();
  void drive_chosen();
  // The folder list's line at `at` made the current folder, as a double click does.
  void enter_line(LRESULT at);
  // Enter on a highlighted folder enters it, Backspace goes one folder up;
  // true when the key was the list's.
  bool list_key(const MSG& message);
  void draw_item(const DRAWITEMSTRUCT& item);
  void finish(bool ok);

  HWND DriveComboBox1 = nullptr;
  HWND DirectoryListBox1 = nullptr;
  HWND BitBtn1 = nullptr;
  HWND BitBtn2 = nullptr;
  std::unique_ptr<FolderModel> model_;  // made with the window
  bool open_ = false;
  bool result_ = false;
};

}  // namespace starcz::win32
