// A mutex for critical sections of a few microseconds that several threads
// want at once: a thread that finds it taken tries again for a little while
// before it sleeps, because putting a thread to sleep and waking it costs
// more than such a wait (most of all in a virtual machine).
#pragma once

#include <mutex>

namespace starcz {

class BriefMutex {
 public:
  void lock() {
    for (int i = 0; i < kTries; ++i) {
      if (mutex_.try_lock()) return;
      pause();
    }
    mutex_.lock();
  }
  bool try_lock() { return mutex_.try_lock(); }
  void unlock() { mutex_.unlock(); }

 private:
  static constexpr int kTries = 500;  // some tens of microseconds at most

  static void pause() {
#if defined(__i386__) || defined(__x86_64__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
  }

  std::mutex mutex_;
};

}  // namespace starcz
