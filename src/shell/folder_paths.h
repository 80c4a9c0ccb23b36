// Path arithmetic of the folder dialog, for POSIX and Windows paths alike:
// the root a folder's chain starts at, the chain, a subfolder's path, and
// the drive selector's root a folder lies on.
#pragma once

#include <string>
#include <vector>

namespace starcz {

enum class PathStyle {
  Posix,    // one tree under "/"
  Windows,  // drive roots such as "d:\" and network roots such as "\\server\share\"
};

char separator_of(PathStyle style);
// "/"; "d:\" for "d:\games", "\\server\share\" for "\\server\share\games".
std::string chain_root(const std::string& folder, PathStyle style);
// The folders from the root down to folder, as full paths without a trailing
// separator (the root keeps its own): "/", "/home", "/home/ann" for
// "/home/ann/"; "c:\", "c:\games" for "c:/games".
std::vector<std::string> folder_chain(const std::string& folder, PathStyle style);
// The last name as the list shows it; a root as it stands.
std::string folder_name(const std::string& folder, PathStyle style);
std::string subfolder(const std::string& folder, const std::string& name, PathStyle style);
// The longest of roots that folder lies on (on Windows without regard to
// ASCII case or the kind of separator); its chain root when none is.
std::string root_of(const std::string& folder, const std::vector<std::string>& roots, PathStyle style);
// The drive selector's text for a root: "c:", "\\server\share"; on POSIX the path.
std::string root_label(const std::string& root, PathStyle style);

}  // namespace starcz
