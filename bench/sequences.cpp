// The timed install and peer sequences (see sequences.h).
#include "sequences.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "process.h"

namespace starcz::bench {
namespace {

using Clock = std::chrono::steady_clock;

// The stage clock rests on these texts: stages_of looks each one up in the installer's output, so
// they must stay the same as what the installer prints.
const char* const kUnpacking = "Rozkládám původní soubor...";
const char* const kRebuilding = "Skládám nový soubor...";
const char* const kCleaning = "Uklízím po sobě...";
const char* const kPatching = "Upravuji EXE soubor...";
const char* const kCopying = "Kopíruji další soubory...";
const char* const kDone = "Hotovo";

// A stage lasts from its own message to the next stage's. With messages at 100 (unpacking), 400
// (rebuilding), 900 (cleaning) and 950 ms (patching), unpack is 300, rebuild 500, emptying 50 and
// archive 850, their sum.
Stages stages_of(const StatusRun& run) {
  line_time(run, kDone);  // a complete install
  Stages s;
  s.unpack = line_time(run, kRebuilding) - line_time(run, kUnpacking);
  s.rebuild = line_time(run, kCleaning) - line_time(run, kRebuilding);
  s.emptying = line_time(run, kPatching) - line_time(run, kCleaning);
  s.archive = line_time(run, kPatching) - line_time(run, kUnpacking);
  s.patch = line_time(run, kCopying) - line_time(run, kPatching);
  // The whole run, so it also holds the time before the first message and the copying of the extra
  // files, which no stage counts.
  s.whole = run.total_ms;
  return s;
}

// fsync works on a descriptor opened for reading only, so one helper serves files and, with
// O_DIRECTORY, folders.
void fsync_path(const fs::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) throw std::runtime_error("cannot fsync " + path.string());
  ::close(fd);
}

// What a crash-safe replace adds to tar -cf: the tar on the disk, the
// rename over the old file, the rename on the disk.
double commit_peer_archive(const fs::path& written, const fs::path& target) {
  const Clock::time_point start = Clock::now();
  // The bytes must reach the disk before the rename; otherwise a crash could leave the archive's
  // name on an incomplete file.
  fsync_path(written, O_RDONLY);
  fs::rename(written, target);
  fsync_path(target.parent_path(), O_RDONLY | O_DIRECTORY);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A floor program on the location's folders; returns the time it printed.
struct Floor {
  // Both members are references, so a Floor must not outlive the location and the folder name it
  // was made from.
  const Location& at;
  const std::string& dir;

  // The time is the number in the last line printed, so starting the process is not counted. A
  // line that is not a number makes std::stod throw.
  double run(const std::string& stage, std::vector<std::string> args) const {
    args.insert(args.begin(), dir + "/floor_" + stage);
    const StatusRun status = run_with_status_lines(args);
    if (status.lines.empty()) throw std::runtime_error("floor_" + stage + " printed no time");
    return std::stod(status.lines.back().first);
  }
  double patch() const {
    return run("patch", {(at.game() / "star.exe").string(), (at.pkg() / "alone" / "star.txt").string()});
  }
  std::string archive() const { return (at.game() / "data" / "star.dat").string(); }
  std::string data() const { return at.pkg().string() + "/data"; }
};

}  // namespace

// The helper gets the result file first, then the installer's command line; the peak is read back
// from that file once the run is over.
Install run_install(const Location& at, const fs::path& installer, const std::string& peak_memory_helper) {
  const fs::path rss_file = at.root() / "peak-kib";
  const StatusRun run = run_with_status_lines(
      {peak_memory_helper, rss_file.string(), installer.string(), at.game().string() + "/"});
  Install r;
  r.stages = stages_of(run);
  std::FILE* f = std::fopen(rss_file.c_str(), "r");
  if (f == nullptr || std::fscanf(f, "%ld", &r.peak_kib) != 1) throw std::runtime_error("no peak memory");
  std::fclose(f);
  return r;
}

Install run_install_under_wine(const Location& at, const std::string& wine) {
  const StatusRun run =
      run_with_status_lines({wine, windows_path(at.installer()), windows_path(at.game()) + "\\"});
  // The 0 stands for a peak that was not measured.
  return {stages_of(run), 0};
}

Stages run_peers(const Location& at, bool durable) {
  Stages s;
  const std::string data = at.peer_data().string();
  // Files already in the folder win over the archive's entries, which is how the translated ones
  // survive the unpacking.
  s.unpack = time_command({"tar", "--skip-old-files", "-xf", at.entries_tar().string(), "-C", data});
  if (durable) {
    // Beside the target, so that the rename stays within one file system.
    const fs::path written = at.peer_archive().string() + ".new";
    s.rebuild = time_command({"tar", "-cf", written.string(), "-C", data, "."});
    s.rebuild += commit_peer_archive(written, at.peer_archive());
  } else {
    s.rebuild = time_command({"tar", "-cf", at.peer_archive().string(), "-C", data, "."});
  }
  // The "--" keeps a file name that begins with a dash from being read as an option.
  std::vector<std::string> rm = {"rm", "-r", "--"};
  rm.insert(rm.end(), at.extracted().begin(), at.extracted().end());
  s.emptying = time_command(rm, data);
  s.patch = time_command(
      {"xdelta3", "-d", "-f", "-s", at.original_exe().string(), at.delta().string(), at.peer_exe().string()});
  // Sums of separately timed commands, so the work between them is not counted.
  s.archive = s.unpack + s.rebuild + s.emptying;
  s.whole = s.archive + s.patch;
  return s;
}

// archive and whole stay 0 here; only the single stages and the patch are filled in.
Stages run_floors(const Location& at, const std::string& floors_dir) {
  const Floor floor{at, floors_dir};
  Stages s;
  s.unpack = floor.run("unpack", {floor.archive(), floor.data()});
  s.rebuild = floor.run("rebuild", {floor.archive(), floor.data()});
  s.emptying = floor.run("emptying", {floor.data()});
  s.patch = floor.patch();
  return s;
}

// One program does the three archive stages, so unpack, rebuild and emptying stay 0.
Stages run_straight_floor(const Location& at, const std::string& floors_dir) {
  const Floor floor{at, floors_dir};
  Stages s;
  s.archive = floor.run("straight", {floor.archive(), floor.data()});
  s.patch = floor.patch();
  s.whole = s.archive + s.patch;
  return s;
}

double run_xcopy_under_wine(const Location& at, const std::string& wine) {
  const fs::path target = at.root() / "xcopy";
  fs::remove_all(target);
  // The removal above is flushed before the clock starts, so that its disk work does not fall into
  // xcopy's time.
  sync_file_system(at.root());
  return time_command({wine, "xcopy", "/E", "/I", "/Q", windows_path(at.all_files()), windows_path(target)});
}

// The path is made absolute and its dots resolved as text, without following links:
// "/tmp/a/../case" becomes "Z:\tmp\case".
std::string windows_path(const fs::path& path) {
  std::string p = "Z:" + fs::absolute(path).lexically_normal().string();
  for (char& c : p) {
    if (c == '/') c = '\\';
  }
  return p;
}

}  // namespace starcz::bench
