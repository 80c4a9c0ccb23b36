/*
 * Works on path strings alone and does not ask the disk, so a folder need not exist. Trailing
 * slashes are dropped before a path is split or extended, which lets "/home/ann" and "/home/ann/"
 * give the same results.
 */
#include "shell/fltk/folder_paths.h"

namespace starcz::fltk {
namespace {

std::string without_trailing_slashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

bool lies_on(const std::string& folder, const std::string& root) {
  if (root == "/") return !folder.empty() && folder[0] == '/';
  // The added slash keeps "/media/usb2" from counting as part of "/media/usb".
  return folder == root || folder.compare(0, root.size() + 1, root + "/") == 0;
}

}  // namespace

std::vector<std::string> folder_chain(const std::string& folder) {
  const std::string f = without_trailing_slashes(folder);
  std::vector<std::string> chain{"/"};
  // A prefix ends before a slash or at the end of the path. The check of the previous character
  // skips doubled slashes: "/home//ann" gives "/", "/home" and "/home//ann".
  for (std::size_t i = 1; i <= f.size(); ++i) {
    if ((i == f.size() || f[i] == '/') && f[i - 1] != '/') chain.push_back(f.substr(0, i));
  }
  return chain;
}

std::string folder_name(const std::string& folder) {
  const std::string f = without_trailing_slashes(folder);
  if (f == "/") return f;
  // With no slash, rfind gives npos, which plus 1 wraps to 0 and returns the whole text.
  return f.substr(f.rfind('/') + 1);
}

std::string subfolder(const std::string& folder, const std::string& name) {
  // Under the root this gives "/home", not "//home".
  return game_dir_of(folder) + name;
}

std::string root_of(const std::string& folder, const std::vector<std::string>& roots) {
  std::string best = "/";
  for (const std::string& root : roots) {
    if (root.size() > best.size() && lies_on(folder, root)) best = root;
  }
  return best;
}

std::string game_dir_of(const std::string& folder) {
  std::string dir = without_trailing_slashes(folder);
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace starcz::fltk
