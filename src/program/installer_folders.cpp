// The package's folders beside a program (installer_folders.h).
#include "program/installer_folders.h"

#include "archive/names.h"
#include "files/path_pieces.h"

namespace starcz {

InstallerFolders folders_of_program(const std::string& programPath, char separator) {
  std::string dir = files::folder_of(programPath);
  // Exactly one trailing separator, also at a root such as "d:\" or "/".
  while (dir.size() > 1 && files::is_separator(dir.back()) && files::is_separator(dir[dir.size() - 2]))
    dir.pop_back();
  if (dir.empty()) dir = std::string(1, separator);
  return {dir, dir + kPackageDataFolder};
}

}  // namespace starcz
