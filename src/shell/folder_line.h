// The game folder as the main window's folder line (Label2) shows it: a path
// too long for the line keeps its end, where the game's own folder is, and
// loses its start to an ellipsis. GameDir itself stays whole.
#pragma once

#include <functional>
#include <string>

#include "shell/form_geometry.h"

namespace starcz {

inline constexpr char kEllipsis[] = "\xE2\x80\xA6";  // "…"

// The room from Label2's left edge to the progress bar's right one, the
// window's right margin, in pixels at 96 pixels per inch.
inline constexpr int kFolderLineWidth =
    geometry::kForm1.ProgressBar1.left + geometry::kForm1.ProgressBar1.width - geometry::kForm1.Label2.left;

// `folder` as it fits into `room` pixels, `width` measuring a UTF-8 text in
// the line's font: whole where it fits; else "…" and the longest end that
// begins at a separator ("…\Star Trail\STARTRAIL\"); where even the last
// name does not fit, as many of its last characters as fit.
std::string folder_line(const std::string& folder, int room,
                        const std::function<int(const std::string&)>& width);

}  // namespace starcz
