// The folders of the package a program works in: its own folder and the
// working folder beside it. Every installer program and the translator's
// tool work them out the same way.
#pragma once

#include <string>

namespace starcz {

struct InstallerFolders {
  std::string InstallerDir;  // the program's folder, one trailing separator
  std::string DataDir;       // InstallerDir + "data\"
};

// The folders of a program file at programPath; `separator` stands for a bare name's folder.
InstallerFolders folders_of_program(const std::string& programPath, char separator);

}  // namespace starcz
