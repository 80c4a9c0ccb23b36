// Test-only fault injection: with STARCZ_FAULT_INJECTION defined (test builds
// only), the N-th file operation of a run fails with a chosen code. In other
// builds every call compiles to nothing.
#pragma once

namespace starcz::files::fault {

#ifdef STARCZ_FAULT_INJECTION
// Counts one file operation; returns the injected code when this is the one
// chosen to fail, else 0.
int next_operation();
#else
inline int next_operation() { return 0; }
#endif

// Throws EInOutError when the current operation is chosen to fail.
void check();

}  // namespace starcz::files::fault
