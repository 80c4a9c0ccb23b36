// Finds the left-overs of editors, backups and file browsers by their names.
#include "left_overs.h"

#include <algorithm>

#include "tool_util.h"

namespace starcz::tool {
namespace {

// Lower case, because they are compared with folded names. kSpelled holds the same files in the
// same order, and kKinds picks them by index, so a change here must be made in all three.
constexpr const char* kBrowserFiles[] = {"thumbs.db", "desktop.ini", ".ds_store"};
// The spelling used to ask the file system, where case can matter.
constexpr const char* kSpelled[] = {"Thumbs.db", "desktop.ini", ".DS_Store"};

bool ends_with(const std::string& text, const std::string& tail) {
  // The size test comes first: for "~" against ".bak" the subtraction 1 - 4 would wrap to a huge
  // position and compare would throw.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

struct Kind {
  const char* one;
  const char* many;
  // Expects a name already folded by ascii_lower; a raw "A.BAK" would not match.
  bool (*is)(const std::string& lower);
};

// In the order the lines come; each left-over is of the first kind it fits.
const Kind kKinds[] = {
    {"backup file (*.bak)", "backup files (*.bak)",
     [](const std::string& n) { return ends_with(n, ".bak"); }},
    {"editor backup (*~)", "editor backups (*~)", [](const std::string& n) { return ends_with(n, "~"); }},
    {"Windows thumbnail cache (Thumbs.db)", "Windows thumbnail caches (Thumbs.db)",
     [](const std::string& n) { return n == kBrowserFiles[0]; }},
    {"Windows folder settings file (desktop.ini)", "Windows folder settings files (desktop.ini)",
     [](const std::string& n) { return n == kBrowserFiles[1]; }},
    {"macOS folder file (.DS_Store)", "macOS folder files (.DS_Store)",
     [](const std::string& n) { return n == kBrowserFiles[2]; }},
};

// Names enough to find the files by; the count says how many there are.
constexpr std::size_t kNamesShown = 3;

}  // namespace

bool is_left_over(const std::string& name) {
  const std::string lower = ascii_lower(name);
  return std::any_of(std::begin(kKinds), std::end(kKinds), [&](const Kind& k) { return k.is(lower); });
}

// Listed left-overs keep the order of names, and those found by asking for them directly come
// after. folder must end in its separator.
std::vector<std::string> find_left_overs(files::FileSystem& fs, const std::string& folder,
                                         const std::vector<std::string>& names) {
  std::vector<std::string> found;
  for (const std::string& name : names) {
    if (is_left_over(name)) found.push_back(name);
  }
  for (std::size_t i = 0; i < std::size(kSpelled); ++i) {
    // Compared without regard to case, so that a listed "THUMBS.DB" is not added a second time
    // where the file system also answers to "Thumbs.db".
    const bool listed = std::any_of(names.begin(), names.end(),
                                    [&](const std::string& n) { return ascii_lower(n) == kBrowserFiles[i]; });
    if (!listed && fs.file_exists(folder + kSpelled[i])) found.push_back(kSpelled[i]);
  }
  return found;
}

std::vector<std::string> left_over_problems(files::FileSystem& fs, const std::string& folder,
                                            const std::string& shown, const std::vector<std::string>& names) {
  const std::vector<std::string> found = find_left_overs(fs, folder, names);
  std::vector<std::string> lines;
  for (const Kind& kind : kKinds) {
    std::vector<std::string> of_kind;
    for (const std::string& name : found) {
      // Nothing stops a name from entering two kinds. The present tests cannot both fit one name;
      // a new kind that overlaps another would report and count the file twice.
      if (kind.is(ascii_lower(name))) of_kind.push_back(name);
    }
    if (of_kind.empty()) continue;
    const std::size_t n = of_kind.size();
    std::string line = printable(shown) + ": " + std::to_string(n) + " " + (n == 1 ? kind.one : kind.many) +
                       ": remove " + (n == 1 ? "it" : "them") + " from the package: ";
    for (std::size_t i = 0; i < n && i < kNamesShown; ++i) {
      // " and " comes before the last name only when all are shown. Two files give "A.bak and
      // B.bak"; with five, i + 1 never reaches n, so commas join three names and the next line
      // adds " and 2 more".
      line += (i == 0 ? "" : i + 1 == n ? " and " : ", ") + printable(of_kind[i]);
    }
    if (n > kNamesShown) line += " and " + std::to_string(n - kNamesShown) + " more";
    lines.push_back(line);
  }
  return lines;
}

}  // namespace starcz::tool
