// Held interrupts on POSIX: the signals blocked, the mask before put back,
// which delivers one that came meanwhile to the file layer's handler.
#include <signal.h>

#include "held_interrupts.h"

namespace starcz::tool {
namespace {

// The install's threads, started while it is held, inherit the mask.
sigset_t before;
int depth = 0;

sigset_t interrupts() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
  return set;
}

}  // namespace

HeldInterrupts::HeldInterrupts() {
  if (depth++ > 0) return;
  const sigset_t held = interrupts();
  pthread_sigmask(SIG_BLOCK, &held, &before);
}

HeldInterrupts::~HeldInterrupts() {
  if (--depth > 0) return;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

bool HeldInterrupts::pending() {
  sigset_t now;
  sigemptyset(&now);
  if (sigpending(&now) != 0) return false;
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    if (sigismember(&now, sig) == 1) return true;
  }
  return false;
}

}  // namespace starcz::tool
