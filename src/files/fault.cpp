// The test-only fault switch of the file layer (see fault.h).
#include "files/fault.h"

#include "files/errors.h"

#ifdef STARCZ_FAULT_INJECTION
#include <cstdio>
#include <cstdlib>

namespace starcz::files::fault {
namespace {

// STARCZ_FAULT_AT=N fails the N-th operation (1-based) with STARCZ_FAULT_CODE
// (default 5); STARCZ_FAULT_COUNT=FILE writes the number of operations seen
// to FILE when the program ends.
struct Settings {
  long fail_at = 0;
  int code = kAccessDenied;
  const char* count_file = nullptr;
  long seen = 0;
  std::string* kinds = nullptr;

  Settings() {
    if (const char* at = std::getenv("STARCZ_FAULT_AT")) fail_at = std::strtol(at, nullptr, 10);
    if (const char* c = std::getenv("STARCZ_FAULT_CODE"))
      code = static_cast<int>(std::strtol(c, nullptr, 10));
    count_file = std::getenv("STARCZ_FAULT_COUNT");
  }
  ~Settings() {
    if (count_file == nullptr) return;
    if (std::FILE* f = std::fopen(count_file, "w")) {
      std::fprintf(f, "%ld\n", seen);
      std::fclose(f);
    }
  }
};

Settings& settings() {
  static Settings s;
  return s;
}

}  // namespace

int next_operation() {
  Settings& s = settings();
  ++s.seen;
  if (s.kinds != nullptr) s.kinds->push_back('q');
  return s.seen == s.fail_at ? s.code : 0;
}

void arm(long at, int code) {
  Settings& s = settings();
  s.fail_at = at;
  s.code = code;
  s.seen = 0;
}

void disarm() {
  arm(0, kAccessDenied);
}

long operations() {
  return settings().seen;
}

void trace(std::string* kinds) {
  settings().kinds = kinds;
}

namespace {
void mark_reported() {
  if (std::string* kinds = settings().kinds; kinds != nullptr && !kinds->empty()) kinds->back() = 'r';
}
}  // namespace

}  // namespace starcz::files::fault
#endif

namespace starcz::files::fault {

void check() {
  const int code = next_operation();
#ifdef STARCZ_FAULT_INJECTION
  mark_reported();
#endif
  if (code != 0) throw EInOutError(code);
}

}  // namespace starcz::files::fault
