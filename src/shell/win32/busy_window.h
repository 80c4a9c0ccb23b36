// The install sequence beside a window that stays alive: the sequence runs on
// a thread of its own while the window's thread answers Windows (paints,
// messages sent to it) and takes no input, so Windows never marks the window
// "Not Responding". Every window operation is carried out on the window's
// thread, in the sequence's order; the progress bar is brought up to date at
// most every 15 ms and before any other operation.
#pragma once

#include <functional>

#include "shell/start.h"
#include "shell/window_ops.h"

namespace starcz::win32 {

// Runs `sequence` with operations that reach `window` on this thread; returns
// what it returned (an exception it threw is thrown here). Keyboard and mouse
// messages that arrive meanwhile are dropped.
StartOutcome run_beside_window(WindowOps& window, const std::function<StartOutcome(WindowOps&)>& sequence);

}  // namespace starcz::win32
