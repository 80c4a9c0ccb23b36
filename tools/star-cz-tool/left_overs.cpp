// Finds the left-overs of editors, backups and file browsers by their names.
#include "left_overs.h"

#include <algorithm>

#include "tool_util.h"

namespace starcz::tool {
namespace {

// Lower case, because these are compared with lower-cased names. The order must match kSpelled:
// find_left_overs uses one index for both arrays.
constexpr const char* kBrowserFiles[] = {"thumbs.db", "desktop.ini", ".ds_store"};
constexpr const char* kSpelled[] = {"Thumbs.db", "desktop.ini", ".DS_Store"};

bool ends_with(const std::string& text, const std::string& tail) {
  // The size test has to come first: for "a" and ".bak" the unsigned 1 - 4 would wrap to a huge
  // position and compare would throw.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool is_left_over(const std::string& name) {
  const std::string lower = ascii_lower(name);
  if (ends_with(lower, ".bak") || ends_with(lower, "~")) return true;
  return std::find(std::begin(kBrowserFiles), std::end(kBrowserFiles), lower) != std::end(kBrowserFiles);
}

std::vector<std::string> find_left_overs(files::FileSystem& fs, const std::string& folder,
                                         const std::vector<std::string>& names) {
  std::vector<std::string> found;
  for (const std::string& name : names) {
    if (is_left_over(name)) found.push_back(name);
  }
  for (std::size_t i = 0; i < std::size(kSpelled); ++i) {
    // A name that was listed, in whatever case, was already added by the loop above; asking the
    // disk for it again would report the same file twice.
    const bool listed = std::any_of(names.begin(), names.end(),
                                    [&](const std::string& n) { return ascii_lower(n) == kBrowserFiles[i]; });
    if (!listed && fs.file_exists(folder + kSpelled[i])) found.push_back(kSpelled[i]);
  }
  return found;
}

}  // namespace starcz::tool
