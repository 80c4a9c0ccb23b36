// The installer's memory policy, set first thing in its programs' main: the
// few threads that write and delete side by side share one heap, so they add
// no heaps of their own to the installer's memory (glibc; elsewhere nothing).
#pragma once

#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace starcz {

inline void use_one_heap() {
#ifdef __GLIBC__
  mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace starcz
