// The maximum-size install by the real star-cz-cli, stage by stage, beside the
// floor programs and the durable and the plain peer sequences doing the same
// work, on the disk and on a tmpfs, and where a baseline build is given, that
// one too; as root, again on the disk with the page cache dropped before each
// run; smaller and larger cases on the tmpfs for how each stage scales; where
// Wine is given, the Windows build beside xcopy under Wine. Medians of
// several rounds, the others in the same rounds; peak memory.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/slots.h"
#include "location.h"
#include "report.h"
#include "sequences.h"
#include "window_rows.h"

namespace {

using namespace starcz::bench;

// The goals; a stage's against its floor, the whole install's against the durable peer.
constexpr Goals kWarmGoals{1.2, 1.3, 0.40};
constexpr Goals kColdGoals{0, 0, 0.50};

struct Options {
  std::string cli, disk, tmpfs;
  std::string baseline_cli;
  int cold = -1;  // the cold-cache rounds: 1 on, 0 off, -1 wherever the cache can be dropped
  int rounds = 11;
  int scale_rounds = 5;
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
    else if (a == "--baseline-cli")
      o.baseline_cli = v;
    else if (a == "--cold")
      o.cold = std::atoi(v.c_str()) != 0;
    else if (a == "--disk")
      o.disk = v;
    else if (a == "--tmpfs")
      o.tmpfs = v;
    else if (a == "--rounds")
      o.rounds = std::max(1, std::atoi(v.c_str()));
    else if (a == "--scale-rounds")
      o.scale_rounds = std::max(0, std::atoi(v.c_str()));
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
        "usage: install_bench --cli CLI --disk DIR --tmpfs DIR [--baseline-cli CLI] [--cold 0|1]"
        " [--rounds N] [--scale-rounds N] [--wine WINE --wine-cli EXE --wine-dir DIR [--wine-rounds N]"
        " [--wine-window EXE --wine-driver EXE]]");
  }
  return o;
}

// What a round runs beside ours and the floors.
struct Contenders {
  bool peers = true;      // the durable and the plain peer
  bool baseline = false;  // the baseline build, beside ours in the package
  bool cold = false;      // the page cache dropped before each one's run
};

// Round 0 checks every result: the installers' and the floors' game against
// the workload's (or, where it has none, against ours) and the package left
// as shipped; the peers' executable.
class Checks {
 public:
  Checks(const Location& at, const Workload& w, bool on) : at_(at), w_(w), on_(on) {}

  void install(const char* who) {
    if (!on_) return;
    if (!w_.rebuilt.empty()) {
      at_.check_install(w_);
    } else if (ours_.empty()) {
      at_.check_install(w_);  // the executable; the archive then stands for the others
      ours_ = at_.installed();
    } else if (at_.installed() != ours_) {
      throw std::runtime_error(std::string(who) + " installed another game than star-cz-cli");
    }
    at_.check_package();
  }
  void peer() const {
    if (on_) at_.check_peer();
  }

 private:
  const Location& at_;
  const Workload& w_;
  bool on_;
  std::string ours_;
};

// One round on a location: ours, the floors and the other contenders, each
// from a fresh start, in an order that turns with the round so no one
// always goes first.
void run_round(const Location& at, const Workload& w, int round, Rounds& rounds, const Contenders& c) {
  Checks check(at, w, round == 0);
  Stages floor;
  // Ours first: the first result checked stands for the others where the workload has none.
  std::vector<std::function<void()>> turns = {
      [&] {
        const Install r = run_install(at, at.installer(), STARCZ_PEAK_MEMORY);
        rounds.ours.push_back(r.stages);
        rounds.peaks_kib.push_back(static_cast<double>(r.peak_kib));
        check.install("star-cz-cli");
      },
      [&] {
        const Stages s = run_floors(at, STARCZ_FLOORS);
        floor.unpack = s.unpack;
        floor.rebuild = s.rebuild;
        floor.emptying = s.emptying;
        check.install("the floor programs through the package's folder");
      },
      [&] {
        const Stages s = run_straight_floor(at, STARCZ_FLOORS);
        floor.archive = s.archive;
        floor.patch = s.patch;
        floor.whole = s.whole;
        check.install("the straight floor");
      },
  };
  if (c.baseline) {
    turns.push_back([&] {
      const Install r = run_install(at, at.baseline_installer(), STARCZ_PEAK_MEMORY);
      rounds.baseline.push_back(r.stages);
      rounds.baseline_peaks_kib.push_back(static_cast<double>(r.peak_kib));
      check.install("the baseline");
    });
  }
  if (c.peers) {
    turns.push_back([&] {
      rounds.durable.push_back(run_peers(at, true));
      check.peer();
    });
    turns.push_back([&] { rounds.plain.push_back(run_peers(at, false)); });
  }
  const int n = static_cast<int>(turns.size());
  for (int turn = 0; turn < n; ++turn) {
    at.reset();
    if (c.cold) drop_caches();
    turns[static_cast<std::size_t>(round == 0 ? turn : (round + turn) % n)]();
  }
  rounds.floor.push_back(floor);
}

// The scaling rows: fewer entries, and fewer or more patches, on the tmpfs.
void run_scaling(const Options& o, const Workload& maximum, const Rounds& on_tmpfs) {
  struct Size {
    std::size_t entries;
    int patches;
  };
  const Size sizes[] = {{100, 2000}, {100, 20000}, {100, 200000}, {400, 20000}};
  std::vector<ScalePoint> points;
  for (const Size& size : sizes) {
    const Workload w = make_workload(size.entries, size.patches);
    const Location at(
        fs::path(o.tmpfs) / ("scale-" + std::to_string(size.entries) + "-" + std::to_string(size.patches)), w,
        o.cli, "star-cz-cli");
    ScalePoint p{
        size.entries, size.patches, static_cast<double>(w.archive.size() - starcz::kDataStart) / 1e6, {}};
    for (int round = 0; round < o.scale_rounds; ++round)
      run_round(at, w, round, p.rounds, {false, false, false});
    points.push_back(std::move(p));
    fs::remove_all(at.root());
  }
  const ScalePoint top{maximum.entries.size(), 20000,
                       static_cast<double>(maximum.archive.size() - starcz::kDataStart) / 1e6, on_tmpfs};
  print_scaling("how the stages scale, on the tmpfs, medians of " + std::to_string(o.scale_rounds) +
                    " rounds (the rows of 100 entries have 1242 slots; 1142 of them are placeholders)",
                {points[0], points[3], top}, {points[0], points[1], points[2]});
}

// The Windows build's install on one location under Wine, beside xcopy of
// its files (with_xcopy); the first round loads Wine's libraries into the
// cache and is not counted.
void run_wine_rounds(const Location& at, const Workload& w, const Options& o, bool with_xcopy,
                     std::vector<Stages>& ours, std::vector<double>& xcopy) {
  for (int round = -1; round < o.wine_rounds; ++round) {
    Stages install;
    double copy = 0;
    for (int turn = 0; turn < (with_xcopy ? 2 : 1); ++turn) {
      at.reset();
      if (((round + turn) & 1) == 0 || !with_xcopy) {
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
}

bool run_wine(const Options& o, const Workload& w) {
  std::vector<Stages> ours;
  std::vector<double> xcopy;
  {
    const Location at(o.wine_dir, w, o.wine_cli, "star-cz-cli.exe");
    run_wine_rounds(at, w, o, true, ours, xcopy);
  }
  const bool met = print_wine(ours, xcopy);
  if (o.scale_rounds == 0) return met;
  std::vector<WineScalePoint> points;
  for (const std::size_t entries : {std::size_t{100}, std::size_t{400}}) {
    const Workload smaller = make_workload(entries, 20000);
    const Location at(fs::path(o.wine_dir) / ("scale-" + std::to_string(entries)), smaller, o.wine_cli,
                      "star-cz-cli.exe");
    WineScalePoint p{entries, static_cast<double>(smaller.archive.size() - starcz::kDataStart) / 1e6, {}};
    std::vector<double> unused;
    run_wine_rounds(at, smaller, o, false, p.rounds, unused);
    points.push_back(std::move(p));
    fs::remove_all(at.root());
  }
  points.push_back(
      {w.entries.size(), static_cast<double>(w.archive.size() - starcz::kDataStart) / 1e6, ours});
  print_wine_scaling(points);
  return met;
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
      "floor: bench/floor/*.cpp, the fewest system calls that keep the installer's promises: each stage\n"
      "  through the package's data folder, and the archive stages together straight from the old archive\n"
      "durable peer: tar --skip-old-files -xf into the folder with the translated files; tar -cf, fsync of "
      "the\n"
      "  tar, rename over the old file, fsync of the folder; rm -r of the extracted files; xdelta3 -d\n"
      "plain peer: the same without the fsyncs and the rename (tar -cf over the old file)\n"
      "star-cz-cli's stages from its status lines, its whole install from start to exit;\n"
      "times are medians, a ratio is the median of the per-round ratios\n\n");

  const bool baseline = !o.baseline_cli.empty();
  if (baseline)
    std::printf("baseline: %s, in the same rounds as star-cz-cli (%s)\n\n", o.baseline_cli.c_str(),
                o.cli.c_str());
  const Location disk(o.disk, w, o.cli, "star-cz-cli", o.baseline_cli);
  const Location tmpfs(o.tmpfs, w, o.cli, "star-cz-cli", o.baseline_cli);
  Rounds on_disk, on_tmpfs;
  for (int round = 0; round < o.rounds; ++round) {
    run_round(disk, w, round, on_disk, {true, baseline, false});
    run_round(tmpfs, w, round, on_tmpfs, {true, baseline, false});
  }
  bool met = true;
  const std::string rounds = ", medians of " + std::to_string(o.rounds) + " rounds";
  const std::string disk_name = o.disk + " (" + file_system_name(o.disk) + ")";
  met = print_location("on the disk: " + disk_name + rounds, on_disk, kWarmGoals) && met;
  met = print_location("on a tmpfs: " + o.tmpfs + " (" + file_system_name(o.tmpfs) + ")" + rounds, on_tmpfs,
                       kWarmGoals) &&
        met;
  // Cold: every contender reads its programs and files from the disk, as after a reboot.
  const std::string why_not = o.cold == 0 ? "turned off: COLD=0" : why_caches_stay();
  if (why_not.empty()) {
    Rounds cold;
    for (int round = 0; round < o.rounds; ++round) run_round(disk, w, round, cold, {true, baseline, true});
    met = print_location(
              "cold, on the disk: " + disk_name + ", the page cache dropped before each run" + rounds, cold,
              kColdGoals) &&
          met;
  } else {
    std::printf("cold cache: skipped (%s)\n\n", why_not.c_str());
  }
  if (o.scale_rounds > 0) run_scaling(o, w, on_tmpfs);
  if (!o.wine.empty()) {
    met = run_wine(o, w) && met;
    if (!o.wine_window.empty()) {
      const WindowRun window{o.wine,        o.wine_window,          o.wine_cli,
                             o.wine_driver, o.wine_dir + "/window", o.wine_rounds};
      met = run_window_rows(window, w) && met;
    } else {
      std::printf("the window under Wine: not run (no X display)\n\n");
    }
  } else {
    std::printf("under Wine: not run (no Wine or no Windows build)\n\n");
  }
  std::vector<double> peaks_kib = on_disk.peaks_kib;
  peaks_kib.insert(peaks_kib.end(), on_tmpfs.peaks_kib.begin(), on_tmpfs.peaks_kib.end());
  std::vector<double> baseline_peaks_kib = on_disk.baseline_peaks_kib;
  baseline_peaks_kib.insert(baseline_peaks_kib.end(), on_tmpfs.baseline_peaks_kib.begin(),
                            on_tmpfs.baseline_peaks_kib.end());
  met = print_peak_memory(peaks_kib, baseline_peaks_kib) && met;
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
