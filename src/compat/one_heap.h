// The installer's memory policy, set first thing in its programs' main
// (glibc; elsewhere nothing): the few threads that write and delete side by
// side share one heap, so they add no heaps of their own to the installer's
// memory; and buffers of 64 KiB and more (the copy buffers, the patcher's
// window) come from the system and go back to it when freed, so that one
// stage's buffers never stay in the memory of the next.
#pragma once

#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace starcz {

inline void use_one_heap() {
#ifdef __GLIBC__
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
#endif
}

}  // namespace starcz
