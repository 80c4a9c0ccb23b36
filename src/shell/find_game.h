// Where the game is when the chosen folder does not hold it: the folders
// near it that do (the player chose the game's parent, its data folder, or
// a store's folder with the game one level further down).
#pragma once

#include <string>
#include <vector>

#include "files/files.h"

namespace starcz {

// The folder above gameDir and those one and two levels below it that hold
// data\star.dat, each with one trailing separator, in that order (below:
// by name). A folder that cannot be listed is passed over; the look stops
// after a few thousand folders.
std::vector<std::string> game_folders_near(files::FileSystem& fs, const std::string& gameDir);

// What the player is told when gameDir holds no game: the message every
// front end showed, then a Czech line on what a game folder holds (and the
// folders near it that hold one, where there are several).
std::string wrong_folder_text(const std::vector<std::string>& near);

// The question when exactly one folder near it holds the game.
std::string found_game_question(const std::string& folder);

}  // namespace starcz
