// Interrupt clean-up on POSIX: the handler only unlinks and exits, both
// safe in a signal handler.
#include <signal.h>
#include <unistd.h>

#include "files/interrupt.h"
#include "files/interrupt_slots.h"

namespace starcz::files::interrupt {
namespace {

Slots<char> slots;

void on_signal(int sig) {
  slots.remove_all([](const char* path) { ::unlink(path); });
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
  return slots.add(native_path);
}

void drop(int slot) {
  slots.drop(slot);
}

}  // namespace starcz::files::interrupt
