// The window against the console under Wine (see window_rows.h).
#include "window_rows.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "process.h"
#include "report.h"
#include "sequences.h"

namespace starcz::bench {
namespace {

// The milliseconds window-driver.exe measured: start to the completion
// message for the window, start to the exit for the console.
double driven(const WindowRun& run, const char* mode, const std::string& exe, const Location& at) {
  const StatusRun r = run_with_status_lines(
      {run.wine, windows_path(run.driver), mode, windows_path(exe), windows_path(at.game()) + "\\"});
  for (const auto& [text, at_ms] : r.lines) {
    if (text.rfind("ms ", 0) == 0) return std::stod(text.substr(3));
  }
  throw std::runtime_error(std::string("window-driver ") + mode + " printed no time");
}

void set_dpi(const WindowRun& run, int dpi) {
  time_command({run.wine, "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                "/d", std::to_string(dpi), "/f"});
}

}  // namespace

bool run_window_rows(const WindowRun& run, const Workload& w) {
  const Location at(run.dir, w, run.console, "star-cz-cli.exe");
  fs::copy_file(run.window, at.pkg() / "star-cz.exe", fs::copy_options::overwrite_existing);
  const std::string window = (at.pkg() / "star-cz.exe").string();
  const std::string console = at.installer().string();
  std::printf("under Wine, the window against the console on the disk, both started by window-driver.exe\n"
              "(window: start, Start pressed, to the completion message; console: start to exit),\n"
              "medians of %d rounds\n",
              run.rounds);
  std::printf("%-8s %12s  %12s %6s  %s\n", "", "star-cz.exe", "star-cz-cli", "ratio", "goal");
  bool met = true;
  for (int dpi : {96, 144}) {
    set_dpi(run, dpi);
    std::vector<double> windows, consoles, ratios;
    // A first round of each loads what Wine needs into the cache; not counted.
    for (int round = -1; round < run.rounds; ++round) {
      double window_ms = 0, console_ms = 0;
      for (int turn = 0; turn < 2; ++turn) {
        at.reset();
        if (((round + turn) & 1) == 0) {
          window_ms = driven(run, "window", window, at);
          if (round < 0) at.check_install(w);
        } else {
          console_ms = driven(run, "console", console, at);
        }
      }
      if (round < 0) continue;
      windows.push_back(window_ms);
      consoles.push_back(console_ms);
      ratios.push_back(window_ms / console_ms);
    }
    const double r = median(ratios);
    std::printf("%3d dpi  %9.0f ms  %9.0f ms %6.2f  %s\n", dpi, median(windows), median(consoles), r,
                goal(r, 1.1).c_str());
    met = met && r <= 1.1;
  }
  set_dpi(run, 96);
  std::printf("\n");
  return met;
}

}  // namespace starcz::bench
