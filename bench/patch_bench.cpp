// Times PatchExe on a generated executable and patch list against xdelta3
// applying a delta that leads to the same result. Prints both times and the ratio.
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
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/errors.h"
#include "patcher/patch_exe.h"
#include "synthetic/workload.h"

// Patches a fresh copy of a generated executable once per round by calling PatchExe in this
// process, then has xdelta3 encode the difference and decode it once per round as a child process.
// Both start from the same original.exe, and the delta is encoded from PatchExe's own output, so
// the PatchExe rounds have to come first. The last decoded file must equal that output before any
// figure is printed. Failures travel as exceptions to main, which prints the message and returns
// 1.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
  std::size_t exe_size = 2 * 1024 * 1024;
  int patches = 20000;
  int rounds = 7;
  fs::path dir = "build/bench/patch-data";
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Finds the program through PATH and waits for it to end. A program ended by a signal gives -1, so
// a caller that tests for 0 treats it like a failing exit status.
int spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // The pointers borrow the buffers of args, which outlives the call; the null pushed after them
  // ends the list.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot start " + args[0]);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Sorts its own copy, so the caller's series keeps its order. With an even count it returns the
// upper middle value: 1, 2, 3, 4 gives 3.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

Options parse_options(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Reading a value also advances i, so the loop's own increment then lands on the next option.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::runtime_error("missing value for " + a);
      return argv[++i];
    };
    if (a == "--size")
      o.exe_size = std::stoul(value());
    else if (a == "--patches")
      o.patches = std::stoi(value());
    else if (a == "--rounds")
      o.rounds = std::stoi(value());
    else if (a == "--dir")
      o.dir = value();
    else
      throw std::runtime_error("usage: patch_bench [--size BYTES] [--patches N] [--rounds N] [--dir DIR]");
  }
  return o;
}

int run(const Options& o) {
  fs::create_directories(o.dir / "installer" / "alone");
  const fs::path original = o.dir / "original.exe";
  const fs::path work = o.dir / "star.exe";
  const fs::path patched = o.dir / "patched.exe";
  const fs::path delta = o.dir / "patch.vcdiff";
  const fs::path out = o.dir / "xdelta-out.exe";

  // The fixed seed repeats the same random sequence in every run. One generator feeds make_exe and
  // then make_patch_list, so another draw between them would change the list.
  std::mt19937 random(20240607);
  const std::string exe = starcz::bench::make_exe(random, o.exe_size);
  write_file(original, exe);
  const std::string list = starcz::bench::make_patch_list(exe, o.patches, random);
  write_file(o.dir / "installer" / "alone" / "star.txt", list);
  const std::string installer = (o.dir / "installer").string() + "/";

  std::vector<double> ours;
  for (int round = 0; round < o.rounds; ++round) {
    // The patch is made in place, so every round needs the original bytes back; the copy is done
    // before the clock starts.
    fs::copy_file(original, work, fs::copy_options::overwrite_existing);
    const Clock::time_point start = Clock::now();
    starcz::PatchExe(starcz::files::native(), work.string(), installer);
    ours.push_back(milliseconds(Clock::now() - start));
  }
  fs::copy_file(work, patched, fs::copy_options::overwrite_existing);
  const std::string result = read_file(patched);
  std::size_t changed = 0;
  for (std::size_t i = 0; i < exe.size(); ++i) changed += exe[i] != result[i];

  // Encoded once and outside any timing; -f lets it replace a delta left by an earlier run.
  if (spawn({"xdelta3", "-e", "-f", "-s", original.string(), patched.string(), delta.string()}) != 0) {
    throw std::runtime_error("xdelta3 -e failed");
  }
  std::vector<double> theirs;
  for (int round = 0; round < o.rounds; ++round) {
    // This time includes starting and reaping the process, which PatchExe's direct call does not
    // have.
    const Clock::time_point start = Clock::now();
    const int status = spawn({"xdelta3", "-d", "-f", "-s", original.string(), delta.string(), out.string()});
    theirs.push_back(milliseconds(Clock::now() - start));
    if (status != 0) throw std::runtime_error("xdelta3 -d failed");
  }
  if (read_file(out) != result) throw std::runtime_error("xdelta3 did not rebuild the patched executable");

  const double a = median(ours);
  const double b = median(theirs);
  std::printf("executable %zu bytes, %d patches (list %zu bytes), %zu bytes changed, delta %ju bytes\n",
              exe.size(), o.patches, list.size(), changed, static_cast<std::uintmax_t>(fs::file_size(delta)));
  std::printf("median of %d runs:\n", o.rounds);
  std::printf("  PatchExe           %8.2f ms (fastest %.2f ms)\n", a,
              *std::min_element(ours.begin(), ours.end()));
  std::printf("  xdelta3 -d         %8.2f ms\n", b);
  // Below 1 means PatchExe was faster: medians of 5 ms and 10 ms print 0.50.
  std::printf("  ratio PatchExe/xdelta3  %.2f\n", a / b);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(parse_options(argc, argv));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "patch_bench: %s\n", e.what());
    return 1;
  }
}
