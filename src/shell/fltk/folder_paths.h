// Path arithmetic of the folder dialog: the chain from "/" down to a folder,
// a subfolder's path, the root a folder lies on, GameDir from a folder.
#pragma once

#include <string>
#include <vector>

namespace starcz::fltk {

// "/", "/home", "/home/ann" for "/home/ann" (also with a trailing "/").
std::vector<std::string> folder_chain(const std::string& folder);
// The last component as the list shows it: "/" for the root.
std::string folder_name(const std::string& folder);
std::string subfolder(const std::string& folder, const std::string& name);
// The longest of roots that folder lies on; "/" when none matches.
std::string root_of(const std::string& folder, const std::vector<std::string>& roots);
// The folder with exactly one trailing "/" (a root keeps its own).
std::string game_dir_of(const std::string& folder);

}  // namespace starcz::fltk
