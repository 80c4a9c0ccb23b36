// What every program answers to --version: its name and the release's one
// version number.
#pragma once

#include <string>

#include "version/version.h"

namespace starcz {

inline std::string version_line(const char* program) {
  return std::string(program) + " " + STARCZ_VERSION + "\n";
}

}  // namespace starcz
