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
// message for the window, start to the exit for the console; and for the
// window from Start pressed to the message.
struct Driven {
  // 0 means no time was printed; driven() refuses that for whole.
  double whole = 0;
  double from_start = 0;
};

// Picks the times out of the driver's lines by their prefix: "ms 1234.5" gives whole 1234.5, and
// 11 is the length of "from Start ". Other lines are ignored, and a later match replaces an
// earlier one.
Driven driven(const WindowRun& run, const char* mode, const std::string& exe, const Location& at) {
  const StatusRun r = run_with_status_lines(
      {run.wine, windows_path(run.driver), mode, windows_path(exe), windows_path(at.game()) + "\\"});
  Driven d;
  for (const auto& [text, at_ms] : r.lines) {
    if (text.rfind("ms ", 0) == 0) d.whole = std::stod(text.substr(3));
    if (text.rfind("from Start ", 0) == 0) d.from_start = std::stod(text.substr(11));
  }
  if (d.whole <= 0) throw std::runtime_error(std::string("window-driver ") + mode + " printed no time");
  return d;
}

// The value stays in Wine's registry after the command, so it holds for later programs too; /f
// overwrites it without asking.
void set_dpi(const WindowRun& run, int dpi) {
  time_command({run.wine, "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                "/d", std::to_string(dpi), "/f"});
}

}  // namespace

bool run_window_rows(const WindowRun& run, const Workload& w) {
  const Location at(run.dir, w, run.console, "star-cz-cli.exe");
  // The window program goes into the same package folder as the console one, so both install from
  // the same files.
  fs::copy_file(run.window, at.pkg() / "star-cz.exe", fs::copy_options::overwrite_existing);
  const std::string window = (at.pkg() / "star-cz.exe").string();
  const std::string console = at.installer().string();
  std::printf(
      "under Wine, the window against the console on the disk, both started by window-driver.exe\n"
      "with Wine's desktop already running, as Windows' is (window: start, Start pressed,\n"
      "to the completion message; console: start to exit), medians of %d rounds\n",
      run.rounds);
  std::printf("%-8s %12s  %12s %6s  %-13s  %s\n", "", "star-cz.exe", "star-cz-cli", "ratio", "goal",
              "star-cz.exe from Start pressed");
  bool met = true;
  for (int dpi : {96, 144}) {
    set_dpi(run, dpi);
    std::vector<double> windows, from_start, consoles, ratios;
    // A first round of each loads what Wine needs into the cache; not counted.
    for (int round = -1; round < run.rounds; ++round) {
      Driven window_ms, console_ms;
      for (int turn = 0; turn < 2; ++turn) {
        at.reset();
        // The order alternates, so that neither program always runs second: round -1 starts with
        // the console, round 0 with the window, round 1 with the console again.
        if (((round + turn) & 1) == 0) {
          window_ms = driven(run, "window", window, at);
          // Checked in the uncounted round only, after the driver has returned its times.
          if (round < 0) at.check_install(w);
        } else {
          console_ms = driven(run, "console", console, at);
        }
      }
      if (round < 0) continue;
      windows.push_back(window_ms.whole);
      from_start.push_back(window_ms.from_start);
      consoles.push_back(console_ms.whole);
      // Ratios are taken within a round and their median judged, so a slow spell that hits both
      // programs of a round largely cancels out.
      ratios.push_back(window_ms.whole / console_ms.whole);
    }
    const double r = median(ratios);
    std::printf("%3d dpi  %9.0f ms  %9.0f ms %6.2f  %-13s  %9.0f ms\n", dpi, median(windows),
                median(consoles), r, goal(r, 1.1).c_str(), median(from_start));
    // The unrounded ratio decides: 1.104 is printed as 1.10 and still misses. A miss at 96 dpi
    // stays a miss, but the 144 dpi row is measured all the same.
    met = met && r <= 1.1;
  }
  set_dpi(run, 96);
  std::printf("\n");
  return met;
}

}  // namespace starcz::bench
