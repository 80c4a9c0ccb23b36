// The installer's memory policy, set first thing in its programs' main
// (glibc; elsewhere nothing): the few threads that write and delete side by
// side share one heap, so they add no heaps of their own to the installer's
// memory; and buffers of 64 KiB and more (the copy buffers, the patcher's
// window) come from the system and go back to it when freed, so that one
// stage's buffers never stay in the memory of the next. Once the emptying
// stage is done, what is still free goes back to the system.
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

// The run's last threads are done: what they and the unpacking's writers
// freed, scattered over the heap, goes back to the system before the patcher
// takes its window.
inline void return_freed_memory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

}  // namespace starcz
