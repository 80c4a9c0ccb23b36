// The console installer over the fault-injecting file system, for tests of
// the real program: STARCZ_FAULT_AT=N fails the N-th operation (1-based)
// with STARCZ_FAULT_CODE (default 5); STARCZ_FAULT_COUNT=FILE receives the
// number of operations when the run ends.
#include <cstdio>
#include <cstdlib>

#include "shell/cli/console_main.h"
#include "test_layers/fault.h"

int main(int argc, char** argv) {
  starcz::files::FaultyFileSystem fs(starcz::files::native());
  const char* at = std::getenv("STARCZ_FAULT_AT");
  const char* code = std::getenv("STARCZ_FAULT_CODE");
  fs.arm(at ? std::strtol(at, nullptr, 10) : 0, code ? static_cast<int>(std::strtol(code, nullptr, 10)) : 5);
  const int status = starcz::console_main(argc, argv, fs);
  if (const char* count_file = std::getenv("STARCZ_FAULT_COUNT")) {
    if (std::FILE* f = std::fopen(count_file, "w")) {
      std::fprintf(f, "%ld\n", fs.operations());
      std::fclose(f);
    }
  }
  return status;
}
