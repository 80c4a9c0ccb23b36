// No system here tells who holds a file: a held file is only ever a lock of
// another run, which the lines name by the lock.
#include "shell/explain.h"

namespace starcz {

std::vector<std::string> programs_holding(const std::string&) {
  return {};
}

}  // namespace starcz
