// SHA-256 throughput: the digest of a buffer in memory, and the fingerprint
// of a file of the same size through the file layer (read back from the
// system's cache, as the installer reads an archive it was just given).
// Prints the median of the rounds in MB/s (10^6 bytes) and in ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "digest/sha256.h"
#include "files/files.h"
#include "game/fingerprint.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  std::size_t size = 16 * 1024 * 1024;  // the largest archive the game takes
  int rounds = 21;
  std::string dir;  // where the file goes; the system's temporary folder when empty
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

Options parse_options(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::runtime_error("missing value for " + a);
      return argv[++i];
    };
    if (a == "--size")
      o.size = std::stoul(value());
    else if (a == "--rounds")
      o.rounds = std::stoi(value());
    else if (a == "--dir")
      o.dir = value();
    else
      throw std::runtime_error("usage: digest_bench [--size BYTES] [--rounds N] [--dir DIR]");
  }
  if (o.rounds < 1 || o.size == 0) throw std::runtime_error("--rounds and --size must be 1 or more");
  return o;
}

template <typename Work>
double median_ms(int rounds, Work work) {
  std::vector<double> ms;
  for (int round = 0; round < rounds; ++round) {
    const Clock::time_point start = Clock::now();
    work();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return median(ms);
}

void print_row(const char* what, std::size_t size, double ms) {
  std::printf("  %-34s %8.1f MB/s %8.2f ms\n", what, static_cast<double>(size) / 1000.0 / ms, ms);
}

int run(const Options& o) {
  std::string bytes(o.size, '\0');
  unsigned state = 20240607;
  for (char& b : bytes) {
    state = state * 1103515245 + 12345;
    b = static_cast<char>(state >> 16);
  }
  const std::string expected = starcz::to_hex([&] {
    starcz::Sha256 sha;
    sha.add(bytes.data(), bytes.size());
    return sha.finish();
  }());

  std::printf("SHA-256 of %zu bytes, median of %d rounds:\n", o.size, o.rounds);
  // In the blocks fingerprint_of reads, and in one call.
  const double blocks = median_ms(o.rounds, [&] {
    starcz::Sha256 sha;
    constexpr std::size_t kBlock = 1024 * 1024;
    for (std::size_t at = 0; at < bytes.size(); at += kBlock) {
      sha.add(bytes.data() + at, std::min(kBlock, bytes.size() - at));
    }
    if (starcz::to_hex(sha.finish()) != expected) throw std::runtime_error("digests differ");
  });
  print_row("in memory, 1 MiB at a time", o.size, blocks);
  const double whole = median_ms(o.rounds, [&] {
    if (starcz::fingerprint_of_bytes(bytes).sha256 != expected) throw std::runtime_error("digests differ");
  });
  print_row("in memory, in one call", o.size, whole);

  starcz::files::FileSystem& fs = starcz::files::native();
  const std::filesystem::path dir =
      o.dir.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(o.dir);
  const std::string path = (dir / "starcz-digest-bench.dat").string();
  {
    starcz::files::File file = fs.create(path);
    file.write(bytes.data(), bytes.size());
    file.close();
  }
  double file_ms = 0;
  try {
    starcz::fingerprint_of(fs, path);  // into the system's cache
    file_ms = median_ms(o.rounds, [&] {
      if (starcz::fingerprint_of(fs, path).sha256 != expected) throw std::runtime_error("digests differ");
    });
  } catch (...) {
    fs.delete_file(path);
    throw;
  }
  fs.delete_file(path);
  print_row("fingerprint_of, a cached file", o.size, file_ms);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(parse_options(argc, argv));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "digest_bench: %s\n", e.what());
    return 1;
  }
}
