// The maximum-size install by the real star-cz-cli, stage by stage, beside the
// durable and the plain peer sequences doing the same work, on the disk and
// on a tmpfs; where Wine is given, the Windows build beside xcopy under Wine.
// Medians of several rounds, the peers in the same rounds; peak memory.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "location.h"
#include "report.h"
#include "sequences.h"
#include "window_rows.h"

namespace {

using namespace starcz::bench;

struct Options {
  std::string cli, disk, tmpfs;
  int rounds = 11;
  std::string wine, wine_cli, wine_dir;
  int wine_rounds = 5;
  std::string wine_window, wine_driver;  // the window's rows, where an X display is given
};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) throw std::runtime_error("missing value for " + a);
    const std::string v = argv[++i];
    if (a == "--cli")
      o.cli = v;
    else if (a == "--disk")
      o.disk = v;
    else if (a == "--tmpfs")
      o.tmpfs = v;
    else if (a == "--rounds")
      o.rounds = std::max(1, std::atoi(v.c_str()));
    else if (a == "--wine")
      o.wine = v;
    else if (a == "--wine-cli")
      o.wine_cli = v;
    else if (a == "--wine-dir")
      o.wine_dir = v;
    else if (a == "--wine-rounds")
      o.wine_rounds = std::max(1, std::atoi(v.c_str()));
    else if (a == "--wine-window")
      o.wine_window = v;
    else if (a == "--wine-driver")
      o.wine_driver = v;
    else
      throw std::runtime_error("unknown option " + a);
  }
  if (o.cli.empty() || o.disk.empty() || o.tmpfs.empty()) {
    throw std::runtime_error(
        "usage: install_bench --cli CLI --disk DIR --tmpfs DIR [--rounds N]"
        " [--wine WINE --wine-cli EXE --wine-dir DIR [--wine-rounds N] [--wine-window EXE --wine-driver EXE]]");
  }
  return o;
}

// One round on a location: ours, both peers and the rebuild's floor, each
// from a fresh start, in an order that turns with the round so no one
// always goes first.
void run_round(const Location& at, const Workload& w, int round, Rounds& rounds, long& peak_kib) {
  for (int turn = 0; turn < 4; ++turn) {
    at.reset();
    switch ((round + turn) % 4) {
      case 0: {
        const Install r = run_install(at, STARCZ_PEAK_MEMORY);
        rounds.ours.push_back(r.stages);
        peak_kib = std::max(peak_kib, r.peak_kib);
        if (round == 0) at.check_install(w);
        break;
      }
      case 1:
        rounds.durable.push_back(run_peers(at, true));
        if (round == 0) at.check_peer();
        break;
      case 2: rounds.plain.push_back(run_peers(at, false)); break;
      case 3: rounds.rebuild_floor.push_back(run_rebuild_floor(at)); break;
    }
  }
}

bool run_wine(const Options& o, const Workload& w) {
  const Location at(o.wine_dir, w, o.wine_cli, "star-cz-cli.exe");
  std::vector<Stages> ours;
  std::vector<double> xcopy;
  // A first run of each loads Wine's libraries into the cache; not counted.
  for (int round = -1; round < o.wine_rounds; ++round) {
    Stages install;
    double copy = 0;
    for (int turn = 0; turn < 2; ++turn) {
      at.reset();
      if (((round + turn) & 1) == 0) {
        install = run_install_under_wine(at, o.wine).stages;
      } else {
        copy = run_xcopy_under_wine(at, o.wine);
      }
    }
    if (round < 0) {
      at.check_install(w);
      continue;
    }
    ours.push_back(install);
    xcopy.push_back(copy);
  }
  return print_wine(ours, xcopy);
}

int run(const Options& o) {
  const Workload w = make_workload();
  std::size_t translated = 0;
  for (bool t : w.translated) translated += t;
  std::printf(
      "maximum case: %zu entries (%zu translated), archive %.1f MB, rebuilt %.1f MB; %zu KiB executable, "
      "20000 patches\n",
      w.entries.size(), translated, static_cast<double>(w.archive.size()) / 1e6,
      static_cast<double>(w.rebuilt.size()) / 1e6, w.exe.size() / 1024);
  std::printf(
      "durable peer: tar --skip-old-files -xf into the folder with the translated files; tar -cf, fsync of "
      "the\n"
      "  tar, rename over the old file, fsync of the folder; rm -r of the extracted files; xdelta3 -d\n"
      "plain peer: the same without the fsyncs and the rename (tar -cf over the old file)\n"
      "star-cz-cli's stages from its status lines, its whole install from start to exit;\n"
      "times are medians, a ratio is the median of the per-round ratios\n\n");

  const Location disk(o.disk, w, o.cli, "star-cz-cli");
  const Location tmpfs(o.tmpfs, w, o.cli, "star-cz-cli");
  Rounds on_disk, on_tmpfs;
  long peak_kib = 0;
  for (int round = 0; round < o.rounds; ++round) {
    run_round(disk, w, round, on_disk, peak_kib);
    run_round(tmpfs, w, round, on_tmpfs, peak_kib);
  }
  bool met = true;
  const std::string rounds = ", medians of " + std::to_string(o.rounds) + " rounds";
  met = print_location("on the disk: " + o.disk + " (" + file_system_name(o.disk) + ")" + rounds, on_disk) &&
        met;
  met =
      print_location("on a tmpfs: " + o.tmpfs + " (" + file_system_name(o.tmpfs) + ")" + rounds, on_tmpfs) &&
      met;
  if (!o.wine.empty()) {
    met = run_wine(o, w) && met;
    if (!o.wine_window.empty()) {
      const WindowRun window{o.wine, o.wine_window, o.wine_cli, o.wine_driver, o.wine_dir + "/window", o.wine_rounds};
      met = run_window_rows(window, w) && met;
    } else {
      std::printf("the window under Wine: not run (no X display)\n\n");
    }
  } else {
    std::printf("under Wine: not run (no Wine or no Windows build)\n\n");
  }
  met = print_peak_memory(peak_kib) && met;
  std::printf("%s\n", met ? "every goal met" : "some goals MISSED");
  if (std::getenv("STARCZ_BENCH_KEEP") == nullptr) {
    for (const std::string& dir : {o.disk, o.tmpfs, o.wine_dir}) {
      if (!dir.empty()) fs::remove_all(dir);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it is known
  try {
    return run(parse(argc, argv));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "install_bench: %s\n", e.what());
    return 1;
  }
}
