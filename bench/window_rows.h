// The window against the console under Wine: star-cz.exe and star-cz-cli.exe
// on the maximum case, both started and timed by window-driver.exe, at 96
// and at 144 DPI.
#pragma once

#include <string>

#include "location.h"

namespace starcz::bench {

struct WindowRun {
  std::string wine;     // the command that starts a Windows program
  std::string window;   // star-cz.exe
  std::string console;  // star-cz-cli.exe
  std::string driver;   // window-driver.exe
  std::string dir;      // where the case is laid out
  int rounds = 5;
};

// Prints the rows; returns false when the window takes more than 1.1 times the console.
bool run_window_rows(const WindowRun& run, const Workload& w);

}  // namespace starcz::bench
