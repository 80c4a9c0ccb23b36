// The game folder named by what a file manager drops onto the main window:
// a URI list ("file:///home/ann/Hry/Hv%C4%9Bzdn%C3%A1", one per line) or
// plain paths. The first line naming a folder, or a file and so its folder,
// counts; anything else is ignored.
#pragma once

#include <optional>
#include <string>

#include "files/files.h"

namespace starcz::fltk {

std::optional<std::string> dropped_folder(const std::string& text, files::FileSystem& fs);

}  // namespace starcz::fltk
