// The table of files an interrupt removes, for both systems' handlers: fixed
// buffers and atomic flags, so that a handler that may run at any moment
// reads it without a lock or an allocation. The system's delete is passed in.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string>

namespace starcz::files::interrupt {

template <typename Char>
class Slots {
 public:
  static constexpr int kSlots = 16;  // locks, the temporary archive, the copies
  static constexpr std::size_t kPathMax = 4096;

  // The path's slot, or -1 when it is too long or all slots are taken.
  int add(const std::basic_string<Char>& path) {
    if (path.size() >= kPathMax) return -1;
    for (int i = 0; i < kSlots; ++i) {
      if (!taken_[i].exchange(true)) {
        std::copy(path.c_str(), path.c_str() + path.size() + 1, paths_[i]);
        used_[i].store(true);
        return i;
      }
    }
    return -1;
  }

  void drop(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    used_[slot].store(false);
    taken_[slot].store(false);
  }

  // Calls remove(path) for each path named now; safe in a signal handler
  // when remove is.
  template <typename Remove>
  void remove_all(Remove remove) {
    for (int i = 0; i < kSlots; ++i) {
      if (used_[i].load()) remove(paths_[i]);
    }
  }

 private:
  Char paths_[kSlots][kPathMax] = {};
  std::atomic<bool> taken_[kSlots] = {};  // the slot belongs to a caller
  std::atomic<bool> used_[kSlots] = {};   // its path is complete and to be removed
};

}  // namespace starcz::files::interrupt
