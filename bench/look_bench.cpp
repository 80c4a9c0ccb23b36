// What the look before writing costs: on the maximum-size game, the look
// alone (star.exe and star.dat fingerprinted as the list's pieces' digests
// ask, on all cores)
// beside the whole install with and without the package's list of game
// versions (the difference beyond the look is what the install keeps for a
// restore). In-process, on the folder given, and where a star-cz-cli is
// given, its whole install with the list as make bench times the installer
// (start to exit); medians of the rounds.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/names.h"
#include "archive/old_archive.h"
#include "archive/slots.h"
#include "files/files.h"
#include "game/fingerprint.h"
#include "game/game_versions.h"
#include "game/kept_originals.h"
#include "shell/known_game.h"
#include "shell/sequence.h"
#include "synthetic/workload.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Lets run_install work without a window: what it would show is dropped, and only the progress
// maximum is kept, because progress_max() has to hand it back.
class NoWindow : public starcz::WindowOps {
 public:
  void set_progress_max(int max) override { max_ = max; }
  int progress_max() const override { return max_; }
  void set_progress_position(int) override {}
  void set_status(const std::string&) override {}
  void hide_progress() override {}
  void disable_folder_button() override {}
  void disable_start_button() override {}
  void show_message(const std::string&) override {}
  // Each question is answered with no, so an install never waits for a user.
  bool ask_yes_no(const std::string&) override { return false; }

 private:
  // What progress_max() returns until set_progress_max() is called.
  int max_ = 100;
};

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The clock is steady, so a change of the system time during a run cannot distort the figure.
double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sorts its own copy, so the caller's rounds keep their order. For an even count it takes the
// upper of the two middle values: 4, 1, 3, 2 gives 3. It needs at least one value, which main
// ensures by running at least one round.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Only root is stored and the other paths follow from it. The strings handed to the installer's
// code end in a slash because file names are appended to them directly, as main does with
// game_dir() + "star.exe".
struct Layout {
  fs::path root;
  fs::path game() const { return root / "game"; }
  fs::path pkg() const { return root / "pkg"; }
  std::string game_dir() const { return game().string() + "/"; }
  starcz::InstallerFolders folders() const { return {pkg().string() + "/", pkg().string() + "/data/"}; }
  fs::path versions() const { return pkg() / "alone" / starcz::kGameVersionsFile; }
};

// Removes the whole game folder, so whatever an earlier install kept or added there goes too. The
// package is not touched. Callers start their clock after this returns, which keeps the writing
// and the sync out of the measured time.
void reset_game(const Layout& at, const starcz::bench::Workload& w) {
  fs::remove_all(at.game());
  fs::create_directories(at.game() / "data");
  write_file(at.game() / "data" / "star.dat", w.archive);
  write_file(at.game() / "star.exe", w.exe);
  ::sync();
}

void install(const Layout& at) {
  // These two are globals that outlive an install. Several installs run in this one process, so
  // they are put back first and no install starts with values from the one before.
  starcz::CurrentEntry = {};
  starcz::FullOffsetSeen = false;
  NoWindow window;
  // Any result but Completed throws, so the time of an install that stopped early never enters the
  // medians.
  if (starcz::run_install(starcz::files::native(), at.game_dir(), at.folders(), window) !=
      starcz::InstallResult::Completed) {
    throw std::runtime_error("the install did not complete");
  }
}

// The real installer's whole run, start to exit, its output dropped.
double time_cli(const fs::path& cli, const std::string& game_dir) {
  // Taken before the fork, so starting the process counts as part of the run.
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  // The child must never return into main's code. If execl fails it ends through _exit with 127,
  // which the parent sees as a failed run.
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::execl(cli.c_str(), cli.c_str(), game_dir.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  // The tests run in this order because status means something only after waitpid has returned
  // this child. A child ended by a signal counts as failed too.
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("star-cz-cli failed");
  }
  return ms_since(start);
}

}  // namespace

// Lays out the package, makes one untimed install to learn the fingerprints for the list, then
// times the look and the installs in each round and prints medians. It returns 2 for wrong usage
// and 1 for an error; a missed goal is only printed and still returns 0.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: look_bench DIR [ROUNDS [STAR_CZ_CLI]]\n");
    return 2;
  }
  // atoi gives 0 for text that is no number, and max turns that, or a negative count, into one
  // round.
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;
  // Everything happens in a subfolder named look, because it is removed as a whole; other contents
  // of the given folder stay.
  const Layout at{fs::absolute(argv[1]) / "look"};
  try {
    fs::remove_all(at.root);
    const starcz::bench::Workload w = starcz::bench::make_workload();
    fs::create_directories(at.pkg() / "data");
    fs::create_directories(at.pkg() / "alone");
    for (std::size_t k = 0; k < w.entries.size(); ++k) {
      if (w.translated[k])
        write_file(at.pkg() / "data" / w.entries[k].name, starcz::bench::translated(w.entries[k].content));
    }
    write_file(at.pkg() / "alone" / "star.txt", w.patch_list);
    for (const char* name : starcz::kExtraFiles)
      write_file(at.pkg() / "alone" / name, std::string("extra ") + name);

    // The list of this game's version, from one install.
    reset_game(at, w);
    install(at);
    // Holds the fingerprints of the original executable and archive, then of the installed ones.
    // The last two are read from the game folder, so this must come after the install and before
    // the next reset_game.
    const starcz::GameVersion version{
        "Bench", starcz::fingerprint_of_bytes(w.exe), starcz::fingerprint_of_bytes(w.archive),
        starcz::fingerprint_of_bytes(read_file(at.game() / "star.exe")),
        starcz::fingerprint_of_bytes(read_file(at.game() / "data" / "star.dat"))};
    const std::vector<starcz::GameVersion> versions{version};
    const std::string list = starcz::format_game_versions(versions);

    const fs::path cli = argc > 3 ? fs::path(argv[3]) : fs::path();
    // The program is copied into the package folder, next to data and alone, and run from there.
    if (!cli.empty()) fs::copy_file(cli, at.pkg() / "star-cz-cli", fs::copy_options::overwrite_existing);
    std::vector<double> look, with_list, without_list, program;
    for (int round = 0; round < rounds; ++round) {
      reset_game(at, w);
      {
        // The clock includes opening the old archive, not only look_at(). The versions are passed
        // from memory, so reading the list file is not part of this figure.
        const auto start = Clock::now();
        starcz::OldArchive old(starcz::files::native(), (at.game() / "data" / "star.dat").string());
        old.open();
        const starcz::KnownGame game = starcz::look_at(starcz::files::native(), old, at.game_dir(),
                                                       at.game_dir() + "star.exe", at.folders(), versions);
        look.push_back(ms_since(start));
        // A look that does not recognise the untouched game has not done the work to be measured,
        // so the benchmark stops.
        if (!game.look.original()) throw std::runtime_error("the look did not find the original");
      }
      // Even rounds install with the list first, odd rounds without it first, so neither variant
      // always has the earlier place.
      for (const bool listed : {round % 2 == 0, round % 2 != 0}) {
        reset_game(at, w);
        // reset_game() leaves the package alone, so the list must be written or removed before
        // each install. Removing a file that is not there is no error.
        if (listed) {
          write_file(at.versions(), list);
        } else {
          fs::remove(at.versions());
        }
        const auto start = Clock::now();
        install(at);
        (listed ? with_list : without_list).push_back(ms_since(start));
      }
      if (!cli.empty()) {
        reset_game(at, w);
        // Needed again: in even rounds the loop above ends with the variant that removed the list.
        write_file(at.versions(), list);
        program.push_back(time_cli(at.pkg() / "star-cz-cli", at.game_dir()));
      }
    }
    fs::remove_all(at.root);
    // Each median is taken on its own, so the values combined below may come from different
    // rounds.
    const double l = median(look), with = median(with_list), without = median(without_list);
    std::printf(
        "the look before writing, maximum-size game (%.1f MiB star.dat, %.1f MiB star.exe), %s, "
        "medians of %d rounds\n",
        static_cast<double>(w.archive.size()) / 1048576, static_cast<double>(w.exe.size()) / 1048576, argv[1],
        rounds);
    std::printf(
        "  the look alone           %8.1f ms  %5.1f %% of the install with the list (goal: 10 %% at most: "
        "%s)\n",
        l, 100 * l / with, l <= 0.10 * with ? "met" : "MISSED");
    std::printf("  install with the list    %8.1f ms  (the look, and the old archive and extra files kept)\n",
                with);
    std::printf("  install without the list %8.1f ms  (nothing checked, nothing kept)\n", without);
    // With 130 ms with the list, 100 ms without and 12 ms for the look, this prints 18 ms. Being a
    // difference of separate medians, it can come out negative when the timings are noisy.
    std::printf("  keeping for a restore    %8.1f ms  (with less without, less the look)\n",
                with - without - l);
    if (!program.empty()) {
      const double whole = median(program);
      std::printf(
          "  star-cz-cli, the whole install with the list, start to exit %8.1f ms: the look is %.1f %% "
          "(goal: 10 %% at most: %s)\n",
          whole, 100 * l / whole, l <= 0.10 * whole ? "met" : "MISSED");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "look_bench: %s\n", e.what());
    // Setting LOOK_BENCH_KEEP to anything leaves the folder in place after a failure, so its state
    // can be looked at.
    if (!std::getenv("LOOK_BENCH_KEEP")) fs::remove_all(at.root);
    return 1;
  }
  return 0;
}
