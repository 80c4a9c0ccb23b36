// Test-only fault injection: with STARCZ_FAULT_INJECTION defined (test builds
// only), the N-th file operation of a run fails with a chosen code. In other
// builds every call compiles to nothing.
//
// Counted, once per call: File::open, create, open_text, read, read_some,
// write, write_some, seek, size, eof, flush, close; list_plain_files,
// replace_file; and the yes/no operations file_exists, delete_file and
// copy_file, which answer false when chosen. Not counted: the quiet close of
// a File's destructor, program_path and the folder dialog's look-ups, none
// of which the install's stages call to move or test file data.
#pragma once

#include <string>

namespace starcz::files::fault {

#ifdef STARCZ_FAULT_INJECTION
// Counts one file operation; returns the injected code when this is the one
// chosen to fail, else 0.
int next_operation();

// In-process control for tests (the environment is read once, at the first
// operation: STARCZ_FAULT_AT=N, STARCZ_FAULT_CODE=C, STARCZ_FAULT_COUNT=FILE).
// arm() restarts the count and fails operation `at` (1-based; 0 fails none).
void arm(long at, int code);
void disarm();
// Operations counted since the start or the last arm()/disarm().
long operations();
// While set, one character per counted operation is appended: 'r' for one
// whose failure is reported (it throws), 'q' for a yes/no one. nullptr stops.
void trace(std::string* kinds);
#else
inline int next_operation() {
  return 0;
}
#endif

// Throws EInOutError when the current operation is chosen to fail.
void check();

}  // namespace starcz::files::fault
