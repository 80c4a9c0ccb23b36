/*
 * Collects the roots a folder can be picked from: "/", the home folder and the subfolders of the
 * usual mount places. The version without arguments takes home and user from the environment and
 * hands them to the other, which asks the file system what exists. The order of discovery is kept.
 */
#include "shell/fltk/volume_roots.h"

#include <algorithm>
#include <cstdlib>

#include "files/files.h"
#include "shell/fltk/folder_paths.h"

namespace starcz::fltk {
namespace {

void add_once(std::vector<std::string>& roots, const std::string& folder) {
  if (std::find(roots.begin(), roots.end(), folder) == roots.end()) roots.push_back(folder);
}

std::string environment(const char* name) {
  // An unset variable gives a null pointer, from which no std::string may be made.
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

std::vector<std::string> file_system_roots(const std::string& home, const std::string& user) {
  std::vector<std::string> roots{"/"};
  if (!home.empty() && home[0] == '/' && files::native().folder_exists(home)) {
    add_once(roots, folder_chain(home).back());
  }
  std::vector<std::string> bases{"/media"};
  // With an empty name the base would be "/media/", and its "/media//usb" would pass add_once as
  // different from "/media/usb".
  if (!user.empty()) {
    bases.push_back("/media/" + user);
    bases.push_back("/run/media/" + user);
  }
  bases.push_back("/mnt");
  bases.push_back("/Volumes");
  for (const std::string& base : bases) {
    if (!files::native().folder_exists(base)) continue;
    try {
      for (const std::string& name : files::native().list_subfolders(base)) {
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

std::vector<std::string> file_system_roots() {
  std::string user = environment("USER");
  if (user.empty()) user = environment("LOGNAME");
  return file_system_roots(environment("HOME"), user);
}

}  // namespace starcz::fltk
