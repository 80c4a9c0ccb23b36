// Path arithmetic of the folder dialog (folder_paths.h).
#include "shell/folder_paths.h"

#include <utility>

#include "files/path_pieces.h"
#include "text/ascii.h"

namespace starcz {
namespace {

bool is_separator(char c, PathStyle style) {
  // POSIX names may hold a backslash.
  return files::is_separator(c) && (style == PathStyle::Windows || c != '\\');
}

// Windows compares names without regard to ASCII case, and "/" stands for "\".
std::string comparable(const std::string& path, PathStyle style) {
  // POSIX names differ by case and may hold a backslash, so the path must stay as it is.
  if (style == PathStyle::Posix) return path;
  std::string out = path;
  for (char& c : out) {
    if (c == '/') c = '\\';
    c = text::lower_char(c);
  }
  return out;
}

bool lies_on(const std::string& folder, const std::string& root, PathStyle style) {
  const std::string f = comparable(folder, style), r = comparable(root, style);
  const char separator = separator_of(style);
  // The second test lets a folder without its trailing separator match its own root: "d:" lies on
  // "d:\".
  if (!r.empty() && r.back() == separator) return f.compare(0, r.size(), r) == 0 || f + separator == r;
  // The separator is part of the comparison, so that "/home" takes in "/home/ann" but not
  // "/homework".
  return f == r || f.compare(0, r.size() + 1, r + separator) == 0;
}

// A folder's root, and where the names below it begin.
std::pair<std::string, std::string::size_type> root_part(const std::string& folder, PathStyle style) {
  if (style == PathStyle::Posix) return {"/", 0};
  if (folder.size() >= 2 && is_separator(folder[0], style) && is_separator(folder[1], style)) {
    // "\\server\share\": the server's name and the share's.
    std::string::size_type end = folder.find_first_of("\\/", 2);
    // The second search finds the end of the share's name; with no share the whole rest is the
    // root, so "\\server" gives "\\server\".
    if (end != std::string::npos) end = folder.find_first_of("\\/", end + 1);
    if (end == std::string::npos) end = folder.size();
    std::string root = "\\\\" + folder.substr(2, end - 2) + "\\";
    for (char& c : root) {
      if (c == '/') c = '\\';
    }
    return {root, end};
  }
  // The names begin after the colon whether or not a separator follows, so "d:games" is taken as
  // "d:\games".
  if (folder.size() >= 2 && folder[1] == ':') return {folder.substr(0, 2) + "\\", 2};
  return {"\\", 0};  // the current drive's root
}

}  // namespace

char separator_of(PathStyle style) {
  return style == PathStyle::Windows ? '\\' : '/';
}

std::string chain_root(const std::string& folder, PathStyle style) {
  return root_part(folder, style).first;
}

// Walks the names from where the root ends, each turn skipping a run of separators and adding one
// longer path. For the POSIX folder "/a//b/" the chain is "/", "/a", "/a//b". The root is there
// even for an empty folder, so callers may use back() without a check.
std::vector<std::string> folder_chain(const std::string& folder, PathStyle style) {
  const auto [root, rest] = root_part(folder, style);
  std::vector<std::string> chain{root};
  // POSIX keeps the folder's own spelling up to each name ("/a//b"); Windows
  // joins the names with a backslash.
  std::string path = style == PathStyle::Posix ? std::string() : root.substr(0, root.size() - 1);
  std::string::size_type at = rest;
  while (at < folder.size()) {
    std::string::size_type start = at;
    while (start < folder.size() && is_separator(folder[start], style)) ++start;
    // Only trailing separators were left; going on would add an entry with an empty name.
    if (start == folder.size()) break;
    std::string::size_type end = start;
    while (end < folder.size() && !is_separator(folder[end], style)) ++end;
    path =
        style == PathStyle::Posix ? folder.substr(0, end) : path + '\\' + folder.substr(start, end - start);
    chain.push_back(path);
    at = end;
  }
  return chain;
}

std::string folder_name(const std::string& folder, PathStyle style) {
  const std::vector<std::string> chain = folder_chain(folder, style);
  const std::string& last = chain.back();
  // A root ends with its separator, so the cut below would leave an empty name.
  if (chain.size() == 1) return last;
  std::string::size_type cut = last.size();
  while (cut > 0 && !is_separator(last[cut - 1], style)) --cut;
  return last.substr(cut);
}

std::string subfolder(const std::string& folder, const std::string& name, PathStyle style) {
  std::string path = folder_chain(folder, style).back();
  // Only a root still ends with a separator here: "/" and "home" give "/home", not "//home".
  if (!is_separator(path.back(), style)) path += separator_of(style);
  return path + name;
}

std::string root_of(const std::string& folder, const std::vector<std::string>& roots, PathStyle style) {
  std::string best;
  for (const std::string& root : roots) {
    // The length is compared strictly, so of equally long matches the first in the list wins, and
    // an empty root is never taken; an empty best therefore means that none matched.
    if (root.size() > best.size() && lies_on(folder, root, style)) best = root;
  }
  return best.empty() ? chain_root(folder, style) : best;
}

std::string root_label(const std::string& root, PathStyle style) {
  // A lone "\" keeps its separator, as the label would otherwise be empty.
  if (style == PathStyle::Posix || root.size() <= 1) return root;
  return root.back() == '\\' ? root.substr(0, root.size() - 1) : root;
}

}  // namespace starcz
