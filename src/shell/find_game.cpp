// The game near the chosen folder (find_game.h).
#include "shell/find_game.h"

#include <algorithm>

#include "files/errors.h"
#include "files/path_pieces.h"
#include "shell/texts.h"

namespace starcz {
namespace {

// Enough for a home or a store's library folder, little for a slow disk.
constexpr int kMostFolders = 4000;

bool holds_game(files::FileSystem& fs, const std::string& folder) {
  // The file name is appended directly, so folder must already end in a separator.
  return fs.file_exists(folder + "data\\star.dat");
}

// looked is one budget shared by the whole search and is not reset here: once 4000 folders have
// been counted, a further call stops at its first entry and returns nothing.
std::vector<std::string> subfolders(files::FileSystem& fs, const std::string& folder, int& looked) {
  std::vector<std::string> found;
  try {
    for (const files::Subfolder& s : fs.list_subfolders(folder)) {
      if (++looked > kMostFolders) break;
      found.push_back(folder + s.name + fs.separator());
    }
  } catch (const EInOutError&) {
    // a folder that cannot be listed holds no game we could install into
  }
  // The file system lists folders in an order of its own; sorting makes the order of the result
  // predictable.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

std::vector<std::string> game_folders_near(files::FileSystem& fs, const std::string& gameDir) {
  std::vector<std::string> near;
  const std::string here = files::with_trailing_separator(gameDir, fs.separator());
  const std::string trimmed = files::without_trailing_separators(here);
  const std::string above = files::folder_of(trimmed);
  // A path no shorter than the folder itself cannot be its parent, so it is passed over.
  if (!above.empty() && above.size() < here.size() && holds_game(fs, above)) near.push_back(above);
  int looked = 0;
  for (const std::string& one : subfolders(fs, here, looked)) {
    if (holds_game(fs, one)) near.push_back(one);
    // Each folder comes right before its own subfolders: games in a/, a/x/ and b/ are returned in
    // that order.
    for (const std::string& two : subfolders(fs, one, looked)) {
      if (holds_game(fs, two)) near.push_back(two);
    }
  }
  return near;
}

std::string wrong_folder_text(const std::vector<std::string>& near) {
  std::string text = std::string(texts::kWrongFolder) + "\n" + texts::kWhatAGameFolderHolds;
  // A single folder is not listed here, since found_game_question asks about it instead.
  if (near.size() > 1) {
    text += "\n";
    text += texts::kSeveralGamesNear;
    for (const std::string& folder : near) text += "\n" + folder;
  }
  return text;
}

std::string found_game_question(const std::string& folder) {
  return std::string(texts::kFoundGameBefore) + "\n" + folder + "\n" + texts::kFoundGameAfter;
}

}  // namespace starcz
