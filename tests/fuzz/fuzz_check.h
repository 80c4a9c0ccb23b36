// What the fuzz targets share: a failed check stops the run where it stands,
// and names are compared as the case-blind file systems compare them.
#pragma once

#include <string>

namespace starcz::fuzz {

inline void check(bool ok) {
  if (!ok) __builtin_trap();
}

inline std::string folded(std::string name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

}  // namespace starcz::fuzz
