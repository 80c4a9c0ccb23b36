// The portable part of the folder look-ups.
#include "files/folders.h"

#include <algorithm>

namespace starcz::files {
namespace {

std::string folded(std::string name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

}  // namespace

// Case-blind first, so "Games" and "games" sit together; byte order breaks ties.
void sort_for_players(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string fa = folded(a), fb = folded(b);
    return fa != fb ? fa < fb : a < b;
  });
}

}  // namespace starcz::files
