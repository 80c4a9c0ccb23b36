// The system's side of the elevation seam: the process token, a Yes/No box
// titled with the application title, and ShellExecuteExW with "runas".
#pragma once

#include <windows.h>

#include "shell/win32/elevation.h"

namespace starcz::win32 {

class SystemElevation final : public ElevationSystem {
 public:
  explicit SystemElevation(HWND owner) : owner_(owner) {}
  bool is_elevated() override;
  bool ask(const std::string& question) override;
  bool relaunch_elevated(const std::string& GameDir) override;

 private:
  HWND owner_;
};

}  // namespace starcz::win32
