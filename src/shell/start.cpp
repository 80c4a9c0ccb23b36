#include "shell/start.h"

#include <exception>

namespace starcz {

StartOutcome press_start(files::FileSystem& fs, const std::string& GameDir, WindowOps& window,
                         const std::optional<InstallerFolders>& folders) {
  StartOutcome outcome;
  try {
    outcome.result = folders ? run_install(fs, GameDir, *folders, window) : run_install(fs, GameDir, window);
  } catch (const std::exception& e) {
    outcome.error = error_box_text(e.what());
  }
  return outcome;
}

StartOutcome press_restore(files::FileSystem& fs, const std::string& GameDir, WindowOps& window,
                           const std::optional<InstallerFolders>& folders) {
  StartOutcome outcome;
  try {
    outcome.result = folders ? run_restore(fs, GameDir, *folders, window) : run_restore(fs, GameDir, window);
  } catch (const std::exception& e) {
    outcome.error = error_box_text(e.what());
  }
  return outcome;
}

}  // namespace starcz
