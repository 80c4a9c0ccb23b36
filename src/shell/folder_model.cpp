// The folder-dialog model (folder_model.h): entries, roots, the folder each root was left at, and
// the subfolders shown.
#include "shell/folder_model.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "files/path_pieces.h"
#include "text/ascii.h"

namespace starcz {
namespace {

// Case-blind first, so "Games" and "games" sit together; byte order breaks ties.
void sort_for_players(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string fa = text::ascii_lower(a), fb = text::ascii_lower(b);
    return fa != fb ? fa < fb : a < b;
  });
}

}  // namespace

ShownSubfolders shown_subfolders(files::FileSystem& fs, const std::string& folder, PathStyle style) {
  ShownSubfolders shown;
  for (files::Subfolder& sub : fs.list_subfolders(folder)) {
    if (style == PathStyle::Windows) {
      // Hidden Windows folders are dropped here, so the hidden list stays empty in that style.
      if (!sub.hidden) shown.plain.push_back(std::move(sub.name));
    } else {
      (sub.name[0] == '.' ? shown.hidden : shown.plain).push_back(std::move(sub.name));
    }
  }
  sort_for_players(shown.plain);
  sort_for_players(shown.hidden);
  return shown;
}

FolderModel::FolderModel(files::FileSystem& fs, PathStyle style, std::vector<std::string> roots,
                         const std::string& start, FirstFolder first_folder)
    : fs_(fs), style_(style), roots_(std::move(roots)), first_folder_(std::move(first_folder)) {
  const std::string folder = folder_chain(start, style_).back();
  const std::string root = root_of(folder, roots_, style_);
  // root_of may answer with a root that is not in the list. Adding it gives the selector something
  // to choose and makes sure roots_ is not empty, which show relies on.
  if (index_of_root(root) == roots_.size()) roots_.push_back(root);
  try {
    enter(folder);
  } catch (const std::exception&) {
    show(folder, {});  // a later choice can still move on
  }
}

void FolderModel::enter(const std::string& folder) {
  // f must be a copy: the folder dialog passes a reference into entries_, which show clears.
  // Taking the chain's end also drops trailing separators.
  const std::string f = folder_chain(folder, style_).back();
  // The folder is read before show changes anything, so a throw leaves the model as it was.
  ShownSubfolders shown = shown_subfolders(fs_, f, style_);
  shown.plain.insert(shown.plain.end(), shown.hidden.begin(), shown.hidden.end());
  show(f, shown.plain);
}

void FolderModel::choose_root(std::size_t index) {
  if (index >= roots_.size()) return;
  const std::string& root = roots_[index];
  const auto last = last_on_root_.find(root);
  std::string folder = root;
  if (last != last_on_root_.end()) {
    folder = last->second;
  } else if (first_folder_) {
    folder = first_folder_(root);
  }
  try {
    enter(folder);
  } catch (const std::exception&) {
    // enter failed before show could set the choice. The next folder shown sets it again from its
    // own path.
    chosen_root_ = index;
    throw;
  }
}

void FolderModel::show(const std::string& folder, const std::vector<std::string>& subfolders) {
  current_ = folder;
  const std::string root = root_of(folder, roots_, style_);
  // The folder is filed under the longest listed root that holds it, not the one last picked. With
  // "/" and "/home/ann" listed, walking from "/" to "/home/ann/x" moves the choice to "/home/ann"
  // and leaves the folder remembered for "/" alone.
  last_on_root_[root] = folder;
  chosen_root_ = std::min(index_of_root(root), roots_.size() - 1);

  entries_.clear();
  const std::vector<std::string> chain = folder_chain(folder, style_);
  int level = 0;
  // level ends one past the current folder's, ready for the subfolders: "/home/ann" gives levels
  // 0, 1 and 2, current_entry_ 2, and subfolders at level 3.
  for (const std::string& path : chain) entries_.push_back({path, folder_name(path, style_), level++});
  current_entry_ = chain.size() - 1;
  for (const std::string& name : subfolders)
    entries_.push_back({subfolder(folder, name, style_), name, level});
}

std::size_t FolderModel::index_of_root(const std::string& root) const {
  // Gives roots_.size() when root is absent. The match is exact, which suffices because root_of
  // returns a listed root in its listed spelling.
  return static_cast<std::size_t>(std::find(roots_.begin(), roots_.end(), root) - roots_.begin());
}

std::string FolderModel::root_label(std::size_t index) const {
  // The namespace is needed because this method hides the free function of the same name. at()
  // throws for an index out of range.
  return starcz::root_label(roots_.at(index), style_);
}

std::string FolderModel::game_dir() const {
  return files::with_trailing_separator(current_, separator_of(style_));
}

}  // namespace starcz
