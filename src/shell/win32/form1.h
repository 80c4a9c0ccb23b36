// Form1, the main window: status line, progress bar and the three buttons;
// it carries out the window operations of the install sequence.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "shell/win32/form.h"
#include "shell/win32/form2.h"
#include "shell/window_ops.h"

namespace starcz::win32 {

class Form1 : public Form, public WindowOps {
 public:
  explicit Form1(Form2& folderDialog);

  // Creates the window (FormCreate included) and shows it, centred.
  void create(int show);
  // The game folder handed over on the command line, shown ready for Start.
  void take_game_dir(const std::string& folder);

  void set_status(const std::string& text) override;
  void set_progress_max(int max) override;
  int progress_max() const override { return progress_max_; }
  void set_progress_position(int position) override;
  void hide_progress() override;
  void disable_folder_button() override;
  void disable_start_button() override;
  void show_message(const std::string& text) override;
  bool ask_yes_no(const std::string& text) override;
  void use_game_folder(const std::string& folder) override { take_game_dir(folder); }

 private:
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam) override;
  void layout() override;
  void FormCreate();
  // Label2 shows GameDir, a long one cut at its start to fit the window.
  void show_game_dir();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  // A button with the keyboard focus: the one that had it, else Start, else Zavřít.
  void focus_a_button();

  Form2& Form2_;
  std::string GameDir;
  HWND Label1 = nullptr;
  HWND Label2 = nullptr;
  HWND ProgressBar1 = nullptr;
  HWND Button1 = nullptr;
  HWND Button2 = nullptr;
  HWND Button3 = nullptr;
  int progress_max_ = 100;
  int drawn_fill_ = -1;     // the bar's filled pixels as last drawn
  std::string status_;      // the status text as last set
  bool busy_ = false;       // the sequence runs: no click and no close acts
  HWND focused_ = nullptr;  // the control that had the focus when a box took it
};

}  // namespace starcz::win32
