// What the install sequence needs of a window; each front end implements it.
#pragma once

#include <string>

#include "archive/progress.h"

namespace starcz {

class WindowOps : public Progress {
 public:
  // Texts are UTF-8.
  virtual void set_status(const std::string& text) = 0;  // repaints at once
  virtual void hide_progress() = 0;
  virtual void disable_folder_button() = 0;
  virtual void disable_start_button() = 0;
  virtual void show_message(const std::string& text) = 0;  // waits for OK
  // A question with the buttons "Ano" and "Ne" ("Ne" the default): waits for
  // one; true for Ano. Where the box can be closed otherwise (Esc, its close
  // box: FLTK), that answers Ne.
  virtual bool ask_yes_no(const std::string& text) = 0;
  // The install goes on in another game folder (the one found near the
  // chosen one): a window that shows the folder shows this one from now on.
  virtual void use_game_folder(const std::string&) {}
};

}  // namespace starcz
