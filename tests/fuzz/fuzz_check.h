// What the fuzz targets share: a failed check stops the run where it stands,
// and names are compared as the case-blind file systems compare them.
#pragma once

#include <string>

#include "text/ascii.h"

namespace starcz::fuzz {

inline void check(bool ok) {
  if (!ok) __builtin_trap();
}

inline std::string folded(const std::string& name) {
  return text::ascii_lower(name);
}

}  // namespace starcz::fuzz
