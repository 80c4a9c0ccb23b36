// Brief refusals waited out: a scanner, an indexer or the game itself may
// hold a file for a moment, so a refusal is tried again a few times first.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace starcz::files {

// Waits the given milliseconds (Sleep, or a test's stand-in).
using Wait = std::function<void(unsigned milliseconds)>;

// The waits between tries: 25 ms, 50 ms ... 200 ms, 0.9 s in all.
inline constexpr unsigned kRetryStep = 25;
inline constexpr int kRetries = 8;

// Runs attempt, which returns a Win32 error code (0 for success), until it
// succeeds, fails in a way no wait cures, or the waits run out; returns its
// last code. Access denied, sharing and lock violations are waited out,
// unless `path` is read-only or a folder, which no wait changes.
DWORD with_retries(const Wait& wait, const std::wstring& path, const std::function<DWORD()>& attempt);

}  // namespace starcz::files
