// The Start button of every front end: the install sequence, with the error
// that stopped it turned into the text the error box shows.
#pragma once

#include <optional>
#include <string>

#include "files/files.h"
#include "shell/sequence.h"
#include "shell/window_ops.h"

namespace starcz {

struct StartOutcome {
  InstallResult result = InstallResult::Completed;
  std::optional<std::string> error;  // the error box's text when an error stopped the run
};

// `folders` empty: worked out from the running program.
StartOutcome press_start(files::FileSystem& fs, const std::string& GameDir, WindowOps& window,
                         const std::optional<InstallerFolders>& folders = std::nullopt);

// The same for putting the original game back (star-cz-cli --restore).
StartOutcome press_restore(files::FileSystem& fs, const std::string& GameDir, WindowOps& window,
                           const std::optional<InstallerFolders>& folders = std::nullopt);

}  // namespace starcz
