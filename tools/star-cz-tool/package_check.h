// package check: what an install of a package into a game folder would do,
// worked out without writing anything.
#pragma once

#include <string>
#include <vector>

#include "archive/names.h"
#include "commands.h"
#include "content_checks.h"
#include "files/files.h"
#include "install_plan.h"
#include "patch_check.h"

namespace starcz::tool {

using starcz::kExtraFiles;  // the files the installer copies from alone/ into the game folder

struct PackageCheck {
  std::string report;                 // for the translator, ending in the list of problems
  std::vector<std::string> problems;  // each also in the report
  std::vector<std::string> warnings;  // each also in the report and on err as "warning: ..."
  bool already_installed = false;     // the game already holds the translation
  // The patches whose expected text is not star.exe's bytes: such a list
  // cannot be taken out of this game exactly again.
  std::vector<PatchResult> not_matching_fully;
  int status() const { return problems.empty() ? 0 : 1; }
};

// The whole check; reads only. The report goes to printed.out as it is
// made (report stays empty); the warnings to printed.err too.
PackageCheck check_package(files::FileSystem& fs, const std::string& package_dir, const std::string& game_dir,
                           Printed& printed, const CheckOptions& options);
// The same, collected in report, without --strict.
PackageCheck check_package(files::FileSystem& fs, const std::string& package_dir,
                           const std::string& game_dir);

}  // namespace starcz::tool
