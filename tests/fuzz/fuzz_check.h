// What the fuzz targets share: a failed check stops the run where it stands,
// and names are compared as the case-blind file systems compare them.
#pragma once

#include <cstdio>
#include <string>

#include "text/ascii.h"

namespace starcz::fuzz {

// Says which check failed, so that a finding shows where to look.
inline void check(bool ok, const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
  if (ok) return;
  std::fprintf(stderr, "check failed at %s:%u\n", file, line);
  __builtin_trap();
}

inline std::string folded(const std::string& name) {
  return text::ascii_lower(name);
}

}  // namespace starcz::fuzz
