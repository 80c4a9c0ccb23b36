// How many files the system lets this process hold open at once, for
// callers that keep files open across a stage.
#pragma once

#include <cstddef>

namespace starcz::files {

// The process's limit on open files (POSIX: RLIMIT_NOFILE's soft limit;
// Windows has none that matters: a large number).
std::size_t open_files_allowed();

}  // namespace starcz::files
