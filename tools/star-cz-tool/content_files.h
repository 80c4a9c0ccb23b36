// The files of a content folder (data/ or alone/) as the installer run from
// it reads them: its plain files and the symbolic links that lead to a file
// (opened through the link). A link that leads nowhere cannot be read.
#pragma once

#include <string>
#include <vector>

#include "files/files.h"

namespace starcz::tool {

struct ContentFiles {
  std::vector<std::string> names;     // sorted by byte order, links among them
  std::vector<std::string> dangling;  // links that lead to no file
};

// Fails with EInOutError when the folder cannot be read.
ContentFiles list_content_files(files::FileSystem& fs, const std::string& folder);

// "data/X is a symbolic link that leads to no file: ..."
std::string dangling_link_problem(const std::string& shown);

}  // namespace starcz::tool
