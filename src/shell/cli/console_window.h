// The window operations on a console: texts on stdout, the progress bar on
// stderr when it is a terminal; every text goes through write_console
// (program/console_setup.h), so that it reads right on a Windows console.
#pragma once

#include <string>
#include <vector>

#include "files/files.h"
#include "shell/window_ops.h"

namespace starcz {

class ConsoleWindow : public WindowOps {
 public:
  ConsoleWindow();
  void set_status(const std::string& text) override;
  void set_progress_max(int max) override;
  int progress_max() const override { return max_; }
  void set_progress_position(int position) override;
  void hide_progress() override;
  void disable_folder_button() override {}
  void disable_start_button() override {}
  void show_message(const std::string& text) override;
  bool ask_yes_no(const std::string& text) override;
  // Ends a progress line drawn on the terminal before other text follows.
  void end_progress_line();

 private:
  void draw();

  bool terminal_;
  bool drawn_ = false;
  bool hidden_ = false;
  int max_ = 100;
  int position_ = 0;
  int shown_percent_ = -1;
};

}  // namespace starcz
