// Leaks on purpose, in a function that tests/fltk/lsan.supp names: it exits 0
// only when the sanitizer reads that file through the LSAN_OPTIONS it is given.
#include <cstdlib>

namespace {

void* volatile last = nullptr;

}  // namespace

extern "C" __attribute__((noinline)) void starcz_lsan_probe_leak() {
  // Several blocks: a register may still hold the last one when the check runs.
  for (int i = 0; i < 8; ++i) last = std::malloc(64);
}

int main() {
  starcz_lsan_probe_leak();
  last = nullptr;
  return 0;
}
