// The main window Form1: status line, game folder, progress bar and the
// Start, Zavřít and Změna adresáře buttons; it carries out the window
// operations for the install sequence that Start runs, and takes a game
// folder dropped onto it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/fltk/drop_window.h"
#include "shell/fltk/message_box.h"
#include "shell/sequence.h"
#include "shell/window_ops.h"

// X11 (through FL/x.H and FL/fl_draw.H) names its mouse buttons Button1 to
// Button5; here they are controls. Include those headers before this one.
#undef Button1
#undef Button2
#undef Button3

class Fl_Button;
class Fl_Progress;

namespace starcz::fltk {

class AutoLabel;
class TForm2;

class TForm1 : public WindowOps {
 public:
  // folders: the installer's folders for tests; by default they come from
  // the running program at every Start.
  explicit TForm1(BoxFn box, std::optional<InstallerFolders> folders = std::nullopt,
                  files::FileSystem& fs = files::native());
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Centred, with the keyboard focus on Start.
  void show();

  void FormCreate();
  // Where the window starts: no game on Linux or macOS lives in c:\star\,
  // so the user's home (HOME), or c:\star\ when there is none.
  static std::string default_game_dir(files::FileSystem& fs);
  void Button1Click();
  void Button2Click();
  void Button3Click();
  // GameDir from a folder (the command line's, the dialog's, a dropped
  // one), with one trailing separator as star-cz-cli gives it.
  void set_game_dir(const std::string& folder);
  // What a file manager dropped: a folder, or a file's folder, becomes the
  // game folder while it may still be changed; anything else is ignored.
  void drop(const std::string& text);

  void set_status(const std::string& text) override;
  void set_progress_max(int max) override;
  int progress_max() const override { return max_; }
  void set_progress_position(int position) override;
  int progress_position() const { return position_; }
  void hide_progress() override;
  void disable_folder_button() override;
  void disable_start_button() override;
  void show_message(const std::string& text) override;
  bool ask_yes_no(const std::string& text) override;
  void use_game_folder(const std::string& folder) override { set_game_dir(folder); }

  DropWindow window;
  AutoLabel* Label1;
  AutoLabel* Label2;
  Fl_Progress* ProgressBar1;
  Fl_Button* Button1;
  Fl_Button* Button2;
  Fl_Button* Button3;
  TForm2* Form2 = nullptr;  // the folder dialog, made after this window
  std::string GameDir;

 private:
  void show_progress();

  BoxFn box_;
  std::optional<InstallerFolders> folders_;
  files::FileSystem& fs_;
  int max_ = 100;
  int position_ = 0;
  int shown_percent_ = 0;
};

}  // namespace starcz::fltk
