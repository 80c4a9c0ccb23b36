// Reading a file manager's drop (dropped_folder.h): URI or path lines, percent escapes.
#include "shell/fltk/dropped_folder.h"

#include <vector>

#include "shell/folder_paths.h"
#include "text/ascii.h"

namespace starcz::fltk {
namespace {

// "%C4%9B" becomes its bytes; a broken escape or a NUL spoils the line.
std::optional<std::string> percent_decoded(const std::string& escaped) {
  std::string out;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] != '%') {
      out += escaped[i];
      continue;
    }
    const int high = i + 2 < escaped.size() ? text::hex_value(escaped[i + 1]) : -1;
    const int low = high >= 0 ? text::hex_value(escaped[i + 2]) : -1;
    if (low < 0 || (high == 0 && low == 0)) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// The local path a line names: a plain absolute path as it stands, or a
// file URI on this machine ("file:///p", "file://localhost/p", "file:/p").
std::optional<std::string> path_of_line(const std::string& line) {
  if (!line.empty() && line[0] == '/') return line;
  if (line.size() < 5 || !text::equal_ignoring_ascii_case(line.substr(0, 5), "file:")) return std::nullopt;
  std::string rest = line.substr(5);
  if (rest.compare(0, 2, "//") == 0) {
    const std::string::size_type slash = rest.find('/', 2);
    if (slash == std::string::npos) return std::nullopt;
    const std::string host = rest.substr(2, slash - 2);
    if (!host.empty() && !text::equal_ignoring_ascii_case(host, "localhost")) return std::nullopt;
    rest = rest.substr(slash);
  }
  if (rest.empty() || rest[0] != '/') return std::nullopt;
  rest = rest.substr(0, rest.find_first_of("?#"));
  return percent_decoded(rest);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type at = 0;
  while (at <= text.size()) {
    std::string::size_type end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\0')) line.pop_back();
    if (!line.empty() && line[0] != '#') lines.push_back(line);  // "#": a comment in a URI list
    at = end + 1;
  }
  return lines;
}

}  // namespace

std::optional<std::string> dropped_folder(const std::string& text, files::FileSystem& fs) {
  for (const std::string& line : lines_of(text)) {
    const std::optional<std::string> path = path_of_line(line);
    if (!path || path->empty()) continue;
    const std::vector<std::string> chain = folder_chain(*path, PathStyle::Posix);
    if (fs.folder_exists(chain.back())) return chain.back();
    if (fs.file_exists(chain.back()) && chain.size() >= 2) return chain[chain.size() - 2];
  }
  return std::nullopt;
}

}  // namespace starcz::fltk
