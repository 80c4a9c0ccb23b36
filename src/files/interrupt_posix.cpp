// Interrupt clean-up on POSIX: the handler only unlinks and exits, both
// safe in a signal handler; the paths sit in fixed buffers.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "files/interrupt.h"

namespace starcz::files::interrupt {
namespace {

constexpr int kSlots = 16;  // locks, the temporary archive, the copies, the writers
constexpr std::size_t kPathMax = 4096;

char paths[kSlots][kPathMax];
std::atomic<bool> taken[kSlots];  // the slot belongs to a caller
std::atomic<bool> used[kSlots];   // its path is complete and to be removed

void on_signal(int sig) {
  for (int i = 0; i < kSlots; ++i) {
    if (used[i].load()) ::unlink(paths[i]);
  }
  ::_exit(128 + sig);
}

}  // namespace

void install() {
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &action, nullptr);
}

int add(const std::string& native_path) {
  if (native_path.size() >= kPathMax) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (!taken[i].exchange(true)) {
      std::memcpy(paths[i], native_path.c_str(), native_path.size() + 1);
      used[i].store(true);
      return i;
    }
  }
  return -1;
}

void drop(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  used[slot].store(false);
  taken[slot].store(false);
}

}  // namespace starcz::files::interrupt
