// One install of the maximum-size case by the real star-cz-cli, timed stage by
// stage from its status lines, beside the peers doing the same work: tar -xf
// and tar -cf of the same 1242 files, xdelta3 -d of a delta giving the same
// executable. Prints the medians, the ratios and the program's peak memory.
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "workload.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kStages[] = {"Rozkládám původní soubor...", "Skládám nový soubor...",
                               "Uklízím po sobě...",          "Upravuji EXE soubor...",
                               "Kopíruji další soubory...",   "Hotovo"};

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Spawned {
  pid_t pid;
  int out;  // read end of its stdout, or -1
};

Spawned spawn(const std::vector<std::string>& args, bool capture) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int fds[2] = {-1, -1};
  if (capture) {
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
  }
  pid_t pid;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (capture) close(fds[1]);
  if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
  return {pid, fds[0]};
}

int wait_for(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double time_command(const std::vector<std::string>& args) {
  const Clock::time_point start = Clock::now();
  if (wait_for(spawn(args, false).pid) != 0) throw std::runtime_error(args[0] + " failed");
  return ms(Clock::now() - start);
}

struct Install {
  std::map<std::string, Clock::duration> at;  // when each status line arrived
  long max_rss_kib = 0;
};

Install run_install(const fs::path& cli, const fs::path& game) {
  Install r;
  const fs::path rss_file = game.parent_path() / "peak-kib";
  const Clock::time_point start = Clock::now();
  const Spawned child =
      spawn({STARCZ_PEAK_MEMORY, rss_file.string(), cli.string(), game.string() + "/"}, true);
  std::string line;
  char buffer[4096];
  for (ssize_t n; (n = read(child.out, buffer, sizeof buffer)) > 0;) {
    const Clock::duration now = Clock::now() - start;
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] != '\n') {
        line += buffer[i];
        continue;
      }
      r.at.emplace(line, now);
      line.clear();
    }
  }
  close(child.out);
  if (wait_for(child.pid) != 0) throw std::runtime_error("star-cz-cli failed");
  r.max_rss_kib = std::atol(read_file(rss_file).c_str());
  for (const char* stage : kStages) {
    if (!r.at.count(stage)) throw std::runtime_error(std::string("no status line ") + stage);
  }
  return r;
}

int run(int rounds, const fs::path& dir, const fs::path& cli) {
  fs::remove_all(dir);
  const fs::path pkg = dir / "pkg";
  const fs::path game = dir / "game";
  const fs::path files = dir / "files";  // the 1242 files as the rebuild reads them
  for (const fs::path& p : {pkg / "data", pkg / "alone", game / "data", files}) fs::create_directories(p);

  // The workload goes to disk and out of this process's memory before any
  // run: a child's peak memory counts what its parent held when it started.
  const fs::path master = dir / "master";
  fs::create_directories(master / "data");
  std::size_t entry_count = 0, archive_size = 0, exe_size = 0;
  std::vector<std::string> translated;
  {
    std::mt19937 rng(1242);
    const std::vector<starcz::bench::Entry> entries = starcz::bench::make_entries(rng);
    const std::string archive = starcz::bench::make_archive(entries);
    write_file(master / "star.dat", archive);
    for (std::size_t k = 0; k < entries.size(); ++k) {
      std::string content = entries[k].content;
      if (starcz::bench::is_translated(k)) {
        content.resize(content.size() + content.size() / 4 + 100, 'C');  // translations run longer
        write_file(master / "data" / entries[k].name, content);
        translated.push_back(entries[k].name);
      }
      write_file(files / entries[k].name, content);
    }
    std::mt19937 patch_rng(20240607);
    const std::string exe = starcz::bench::make_exe(patch_rng);
    write_file(pkg / "alone" / "star.txt", starcz::bench::make_patch_list(exe, 20000, patch_rng));
    write_file(dir / "original.exe", exe);
    entry_count = entries.size();
    archive_size = archive.size();
    exe_size = exe.size();
  }
  malloc_trim(0);
  for (const char* name : {"sound.bat", "cti_mne.txt", "config.bsp", "svitek.txt"}) {
    write_file(pkg / "alone" / name, std::string("extra ") + name + "\r\n");
  }
  fs::copy_file(cli, pkg / "star-cz-cli", fs::copy_options::overwrite_existing);
  constexpr auto replace = fs::copy_options::overwrite_existing;

  std::vector<double> unpack, rebuild, patch, untar, tar, tar_synced, xdelta;
  long max_rss = 0;
  for (int round = 0; round < rounds; ++round) {
    fs::copy_file(master / "star.dat", game / "data" / "star.dat", replace);
    fs::copy_file(dir / "original.exe", game / "star.exe", replace);
    for (const std::string& name : translated)
      fs::copy_file(master / "data" / name, pkg / "data" / name, replace);
    const Install r = run_install(pkg / "star-cz-cli", game);
    unpack.push_back(ms(r.at.at(kStages[1]) - r.at.at(kStages[0])));
    rebuild.push_back(ms(r.at.at(kStages[2]) - r.at.at(kStages[1])));
    patch.push_back(ms(r.at.at(kStages[4]) - r.at.at(kStages[3])));
    max_rss = std::max(max_rss, r.max_rss_kib);

    const std::string tar_file = (dir / "entries.tar").string();
    fs::remove(tar_file);
    tar.push_back(time_command({"tar", "-cf", tar_file, "-C", files.string(), "."}));
    fs::remove(tar_file);
    // The rebuild flushes the new archive to disk before it replaces the old
    // one; the same for tar's archive.
    tar_synced.push_back(
        time_command({"sh", "-c", "tar -cf \"$0\" -C \"$1\" . && sync \"$0\"", tar_file, files.string()}));
    fs::remove_all(dir / "untar");
    fs::create_directories(dir / "untar");
    untar.push_back(time_command({"tar", "-xf", tar_file, "-C", (dir / "untar").string()}));
  }
  // The same executable from xdelta3.
  const fs::path patched = dir / "patched.exe";
  fs::copy_file(game / "star.exe", patched, fs::copy_options::overwrite_existing);
  const fs::path delta = dir / "patch.vcdiff";
  time_command(
      {"xdelta3", "-e", "-f", "-s", (dir / "original.exe").string(), patched.string(), delta.string()});
  for (int round = 0; round < rounds; ++round) {
    xdelta.push_back(time_command({"xdelta3", "-d", "-f", "-s", (dir / "original.exe").string(),
                                   delta.string(), (dir / "out.exe").string()}));
  }
  if (read_file(dir / "out.exe") != read_file(patched))
    throw std::runtime_error("xdelta3 made another executable");

  std::printf("maximum case: %zu entries, %.1f MiB archive; %zu-byte executable, 20000 patches\n",
              entry_count, static_cast<double>(archive_size) / 1048576, exe_size);
  std::printf("medians of %d rounds, stages timed from one star-cz-cli run each\n\n", rounds);
  std::printf("%-8s %12s   %-11s %10s %8s   %s\n", "stage", "star-cz-cli", "peer", "peer", "ratio", "goal");
  const auto row = [](const char* stage, double ours, const char* peer, double theirs) {
    const double ratio = ours / theirs;
    std::printf("%-8s %9.1f ms   %-11s %7.1f ms %8.2f   %s\n", stage, ours, peer, theirs, ratio,
                ratio <= 1.0 ? "<= 1.0 met" : "<= 1.0 MISSED");
  };
  row("unpack", median(unpack), "tar -xf", median(untar));
  row("rebuild", median(rebuild), "tar -cf", median(tar));
  row("patch", median(patch), "xdelta3 -d", median(xdelta));
  std::printf("(rebuild beside tar -cf && sync of its archive, the same durability: %.1f ms, ratio %.2f)\n",
              median(tar_synced), median(rebuild) / median(tar_synced));
  const double mib = static_cast<double>(max_rss) / 1024;
  std::printf("\npeak memory of star-cz-cli: %.2f MiB (goal <= 4 MiB: %s)\n", mib,
              mib <= 4.0 ? "met" : "MISSED");
  std::printf("(its ru_maxrss, started by a small static helper)\n");
  if (std::getenv("STARCZ_BENCH_KEEP") == nullptr) fs::remove_all(dir);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc < 3) {
      std::fprintf(stderr, "usage: install_bench CLI DIR [ROUNDS]\n");
      return 2;
    }
    return run(argc > 3 ? std::max(1, std::atoi(argv[3])) : 5, argv[2], argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "install_bench: %s\n", e.what());
    return 1;
  }
}
