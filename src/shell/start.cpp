#include "shell/start.h"

#include <exception>

#include "files/host.h"
#include "shell/explain.h"

namespace starcz {
namespace {

// The code's text as the game's box had it, then the Czech lines on what
// happened and what to do; the full stop goes on the first line only.
std::string error_text(const std::exception& e, files::FileSystem& fs, const std::string& GameDir,
                       const std::optional<InstallerFolders>& folders) {
  std::string text = error_box_text(e.what());
  const InstallerFolders known =
      folders ? *folders : folders_of_program(files::native_host().program_path(), fs.separator());
  for (const std::string& line : explain_error(e, fs, known, GameDir)) text += "\n" + line;
  return text;
}

}  // namespace

StartOutcome press_start(files::FileSystem& fs, const std::string& GameDir, WindowOps& window,
                         const std::optional<InstallerFolders>& folders) {
  StartOutcome outcome;
  try {
    outcome.result = folders ? run_install(fs, GameDir, *folders, window) : run_install(fs, GameDir, window);
  } catch (const std::exception& e) {
    outcome.error = error_text(e, fs, GameDir, folders);
  }
  return outcome;
}

StartOutcome press_restore(files::FileSystem& fs, const std::string& GameDir, WindowOps& window,
                           const std::optional<InstallerFolders>& folders) {
  StartOutcome outcome;
  try {
    outcome.result = folders ? run_restore(fs, GameDir, *folders, window) : run_restore(fs, GameDir, window);
  } catch (const std::exception& e) {
    outcome.error = error_text(e, fs, GameDir, folders);
  }
  return outcome;
}

}  // namespace starcz
