// Case-blind lookup of one name in a folder. On Linux the folder's names are
// remembered and kept exact by inotify, so a run of misses in one folder (the
// unpacking creates ~1200 files) costs one scan instead of one per file.
#pragma once

#include <sys/stat.h>

#include <string>

namespace starcz::files::posix {

// The first entry of the folder, in byte order, that equals the name without
// regard to ASCII case; empty when there is none. `folder_info` is the
// folder's stat(); "" stands for the current folder.
std::string find_case_variant(const std::string& folder, const struct stat& folder_info,
                              const std::string& name);

}  // namespace starcz::files::posix
