// Whether a game's archive already holds a package's translated files:
// then the package was installed there before.
#pragma once

#include <string>

#include "archive_view.h"
#include "files/files.h"
#include "install_plan.h"

namespace starcz::tool {

// True when at least one shipped file replaces an entry and every entry a
// shipped file replaces holds exactly that file's bytes.
bool archive_holds_files(files::FileSystem& fs, const std::string& archive_path, const ArchiveView& view,
                         const InstallPlan& plan, const std::string& data_dir);

}  // namespace starcz::tool
