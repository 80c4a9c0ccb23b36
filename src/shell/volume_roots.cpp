// The drive selector's places on Linux and macOS (volume_roots.h).
#include "shell/volume_roots.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "shell/folder_model.h"
#include "shell/folder_paths.h"

namespace starcz {
namespace {

// A folder found twice keeps its first place, so the order of the search is the order offered.
void add_once(std::vector<std::string>& roots, const std::string& folder) {
  if (std::find(roots.begin(), roots.end(), folder) == roots.end()) roots.push_back(folder);
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

std::vector<std::string> posix_roots(files::FileSystem& fs, const std::string& home,
                                     const std::string& user) {
  std::vector<std::string> roots{"/"};
  // A relative home is left out without an error, as is one that is no existing folder.
  if (!home.empty() && home[0] == '/' && fs.folder_exists(home)) {
    add_once(roots, folder_chain(home, PathStyle::Posix).back());
  }
  std::vector<std::string> bases{"/media"};
  if (!user.empty()) {
    // With user "eva", the scan of /media skips /media/eva because it is in this list, and its own
    // turn lists what is inside it.
    bases.push_back("/media/" + user);
    bases.push_back("/run/media/" + user);
  }
  bases.push_back("/mnt");
  bases.push_back("/Volumes");
  for (const std::string& base : bases) {
    if (!fs.folder_exists(base)) continue;
    // Caught for each base on its own: one that cannot be listed leaves the roots found so far,
    // and the scan goes on with the next.
    try {
      for (const std::string& name : shown_subfolders(fs, base, PathStyle::Posix).plain) {
        const std::string volume = base + "/" + name;
        // /media/USER holds volumes; it is no volume itself.
        if (std::find(bases.begin(), bases.end(), volume) == bases.end()) add_once(roots, volume);
      }
    } catch (const std::exception&) {
      // A place we may not look into offers no volumes.
    }
  }
  return roots;
}

std::vector<std::string> posix_roots(files::FileSystem& fs) {
  std::string user = environment("USER");
  // LOGNAME counts only when USER is unset or empty; with neither, the two per-user bases are not
  // searched.
  if (user.empty()) user = environment("LOGNAME");
  return posix_roots(fs, environment("HOME"), user);
}

}  // namespace starcz
