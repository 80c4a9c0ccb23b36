// POSIX backend of the folder look-ups in folders.h.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "files/folders.h"
#include "files/resolve_posix.h"

namespace starcz::files {
namespace {

// Lists a folder's subfolders in display order, tests for a folder and tells the current one. The
// listing passes is_folder as the filter to posix::read_folder, which matches names case-blind and
// throws on failure; folder_exists takes its path as spelled.
bool is_folder(int folder_fd, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat info {};
  // A link, or an entry whose type was not reported, needs this stat; flags 0 follow links, so a
  // link to a folder counts.
  return ::fstatat(folder_fd, entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::vector<std::string> list_subfolders(const std::string& folder) {
  std::vector<std::string> names = posix::read_folder(folder, is_folder);
  sort_for_players(names);
  return names;
}

bool folder_exists(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string current_folder() {
  std::vector<char> buffer(PATH_MAX + 1);
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return "/";
  return buffer.data();
}

}  // namespace starcz::files
