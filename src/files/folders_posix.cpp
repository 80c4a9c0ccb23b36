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

bool is_folder(int folder_fd, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat info {};
  return ::fstatat(folder_fd, entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

std::string folded(std::string name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

// Case-blind first, so "Games" and "games" sit together; byte order breaks ties.
bool player_order(const std::string& a, const std::string& b) {
  const std::string fa = folded(a), fb = folded(b);
  return fa != fb ? fa < fb : a < b;
}

}  // namespace

std::vector<std::string> list_subfolders(const std::string& folder) {
  const posix::Resolved r = posix::resolve(folder.empty() ? "." : folder);
  DIR* dir = ::opendir(r.path.c_str());
  // As for the plain files: a folder that is not there is a missing folder on a path (code 3).
  if (dir == nullptr) posix::fail(errno, r.path + "/*");
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    if (entry->d_name[0] == '.') continue;  // hidden, and "." and ".."
    if (is_folder(::dirfd(dir), *entry)) names.emplace_back(entry->d_name);
  }
  const int error = errno;
  ::closedir(dir);
  if (error != 0) posix::fail(error, r.path + "/*");
  std::sort(names.begin(), names.end(), player_order);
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
