// The window of a run nobody watches: it shows nothing, keeps the progress
// bar's maximum and the last status for a test to read.
#pragma once

#include <string>
#include <vector>

#include "shell/window_ops.h"

namespace starcz::test {

class SilentWindow : public WindowOps {
 public:
  void set_progress_max(int max) override { max_ = max; }
  int progress_max() const override { return max_; }
  void set_progress_position(int) override {}
  void set_status(const std::string& text) override { status = text; }
  void hide_progress() override {}
  void disable_folder_button() override {}
  void disable_start_button() override {}
  void show_message(const std::string& text) override { messages.push_back(text); }
  bool ask_yes_no(const std::string& text) override {
    questions.push_back(text);
    return answer;
  }
  void use_game_folder(const std::string& folder) override { game_folder = folder; }

  std::string status;
  std::vector<std::string> messages;
  std::vector<std::string> questions;
  bool answer = false;      // what ask_yes_no answers
  std::string game_folder;  // the one use_game_folder gave

 private:
  int max_ = 100;
};

}  // namespace starcz::test
