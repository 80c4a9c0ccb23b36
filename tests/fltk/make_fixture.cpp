// Lays out the install fixture for the window's end-to-end test:
//   starcz_window_fixture PACKAGE GAME [large]
//   starcz_window_fixture --check GAME [large]   (exit 0 when installed)
#include <cstdio>
#include <cstring>
#include <exception>

#include "install_fixture.h"
#include "support/test_util.h"

int main(int argc, char** argv) {
  using namespace starcz::test;
  try {
    if (argc >= 3 && std::strcmp(argv[1], "--check") == 0) {
      const bool large = argc > 3 && std::strcmp(argv[3], "large") == 0;
      const fs::path game = argv[2];
      const std::string archive = read_bytes(game / "data" / "star.dat");
      // The size is tested first because substr throws when the start lies beyond the end. A
      // shorter archive counts as not installed.
      bool ok = archive.size() >= 24842 && archive.substr(24842) == installed_archive_data(large);
      // Once ok is false the && skips the remaining reads, so the first mismatch settles the
      // result.
      ok = ok && read_bytes(game / "star.exe") == installed_exe(large);
      for (const char* name : {"sound.bat", "cti_mne.txt", "config.bsp", "svitek.txt"}) {
        ok = ok && read_bytes(game / name) == std::string("extra ") + name;
      }
      std::puts(ok ? "installed" : "NOT installed");
      return ok ? 0 : 1;
    }
    // Also reached by --check without a folder, which then gets the usage text and exit status 2.
    if (argc < 3) {
      std::fprintf(stderr, "usage: starcz_window_fixture PACKAGE GAME [large] | --check GAME [large]\n");
      return 2;
    }
    // A later --check needs the same "large" word, or it compares against the small files.
    const bool large = argc > 3 && std::strcmp(argv[3], "large") == 0;
    make_package(argv[1], large);
    make_game(argv[2], large);
    return 0;
  } catch (const std::exception& e) {
    // Failures while reading or writing files end here as a message and exit status 1, the same
    // status as a failed check.
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
