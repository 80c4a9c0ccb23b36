// Times unpacking and rebuilding a game-sized archive (1242 entries, about
// 16 MiB) against tar extracting and creating the same files.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "archive/progress.h"
#include "archive/rebuild.h"
#include "archive/slots.h"
#include "archive/unpack.h"
#include "archive/working_folder.h"
#include "synthetic/workload.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void write_file(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    std::exit(1);
  }
}

// Uses the steady clock, so a change to the system time during a round cannot distort the result.
double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Sorts its own copy, so the caller's times keep their round order. The list must not be empty.
// With 5 values it returns index 2, the middle one; with 4 it also returns index 2, the higher of
// the two middle ones.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A nonzero status ends the benchmark, so a failed tar never adds a time to the medians.
void run_or_die(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number gives 0 from atoi, which is raised to 1, so each median has at least
  // one value.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const fs::path root =
      fs::temp_directory_path() / ("star-cz-bench-" + std::to_string(std::random_device{}()));
  fs::create_directories(root / "game");

  // The fixed seed starts the generator in the same state on every run; only the folder name is
  // random.
  std::mt19937 rng(1242);
  const std::vector<starcz::bench::Entry> entries = starcz::bench::make_entries(rng);
  const std::string archive = starcz::bench::make_archive(entries);
  const fs::path archive_path = root / "game" / "star.dat";
  const fs::path data = root / "data";
  std::printf("archive: %d entries, %.2f MiB\n", starcz::kSlotCount,
              static_cast<double>(archive.size()) / 1048576);

  starcz::UnseenProgress progress;
  std::vector<double> unpack_times, rebuild_times, untar_times, tar_times;
  for (int round = 0; round < rounds; ++round) {
    // Each round starts from an emptied data folder and a freshly written archive, all before the
    // clock starts.
    fs::remove_all(data);
    fs::create_directories(data);
    write_file(archive_path, archive);
    for (std::size_t k = 0; k < entries.size(); ++k) {
      if (starcz::bench::is_translated(k))
        write_file(data / entries[k].name, "translated " + entries[k].name);
    }

    auto start = Clock::now();
    {
      // Opening the archive and the folder counts towards the unpack time. The rebuild reuses both
      // objects, and their destruction at the end of the block falls outside both times.
      starcz::OldArchive old(starcz::files::native(), archive_path.string());
      starcz::WorkingFolder work(data.string() + "/");
      starcz::UnpackArchive(starcz::files::native(), old, work, progress);
      unpack_times.push_back(seconds_since(start));

      start = Clock::now();
      starcz::RebuildArchive(starcz::files::native(), old, work, progress);
      rebuild_times.push_back(seconds_since(start));
    }

    // tar on the translated files and the old archive: what the run reads.
    const std::string tar_file = (root / "entries.tar").string();
    start = Clock::now();
    // The time includes starting the shell and tar. This must come before the extraction, which
    // reads the file made here.
    run_or_die("tar -cf '" + tar_file + "' -C '" + data.string() + "' .");
    tar_times.push_back(seconds_since(start));
    const fs::path out = root / "untar";
    fs::remove_all(out);
    fs::create_directories(out);
    start = Clock::now();
    run_or_die("tar -xf '" + tar_file + "' -C '" + out.string() + "'");
    untar_times.push_back(seconds_since(start));
  }
  // Times are kept in seconds, so 0.0125 prints as 12.5 ms.
  std::printf("UnpackArchive   %8.1f ms   (tar -xf %8.1f ms)\n", 1000 * median(unpack_times),
              1000 * median(untar_times));
  std::printf("RebuildArchive  %8.1f ms   (tar -cf %8.1f ms)\n", 1000 * median(rebuild_times),
              1000 * median(tar_times));
  std::printf("medians of %d rounds; the rebuild includes flushing the new archive to disk\n", rounds);
  fs::remove_all(root);
  return 0;
}
