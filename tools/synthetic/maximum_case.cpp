// maximum-case OUTDIR: writes the benchmarks' maximum-size install as a game
// folder (OUTDIR/game) and a package for it (OUTDIR/package, without the
// program), for the tests that need a long install (the Windows build under
// Wine too). OUTDIR/rebuilt.dat is the archive the install must make.
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "synthetic/workload.h"
#include "synthetic/write_file.h"

namespace fs = std::filesystem;
using starcz::test::write_file;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: maximum-case OUTDIR\n");
    return 2;
  }
  try {
    const fs::path out = argv[1];
    const starcz::bench::Workload w = starcz::bench::make_workload();
    write_file(out / "game" / "data" / "star.dat", w.archive);
    write_file(out / "game" / "star.exe", w.exe);
    write_file(out / "rebuilt.dat", w.rebuilt);
    for (std::size_t k = 0; k < w.entries.size(); ++k) {
      if (w.translated[k]) {
        write_file(out / "package" / "data" / w.entries[k].name,
                   starcz::bench::translated(w.entries[k].content));
      }
    }
    write_file(out / "package" / "alone" / "star.txt", w.patch_list);
    for (const char* name : {"sound.bat", "cti_mne.txt", "config.bsp", "svitek.txt"}) {
      write_file(out / "package" / "alone" / name, std::string("extra ") + name + "\r\n");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "maximum-case: %s\n", e.what());
    return 1;
  }
  return 0;
}
