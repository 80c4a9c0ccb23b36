// The install and the two peer sequences doing its work, each timed stage by
// stage on one location.
#pragma once

#include <string>

#include "location.h"

namespace starcz::bench {

struct Stages {
  double unpack = 0;
  double rebuild = 0;
  double emptying = 0;
  double archive = 0;  // unpack, rebuild and emptying together
  double patch = 0;
  double whole = 0;
};

struct Install {
  Stages stages;
  long peak_kib = 0;
};

// An installer (the location's, or the baseline beside it) on the location's
// game folder, started through the peak-memory helper; the stages are timed
// from its status lines.
Install run_install(const Location& at, const fs::path& installer, const std::string& peak_memory_helper);
// The same through Wine (wine is the command that starts a Windows program);
// no peak memory.
Install run_install_under_wine(const Location& at, const std::string& wine);

// The durable peer: tar --skip-old-files -xf into the folder holding the
// translated files; tar -cf, fsync of the tar, rename over the old file,
// fsync of the folder; rm -r of the extracted files; xdelta3 -d. The plain
// peer: the same without the fsyncs and the rename (tar -cf over the old file).
Stages run_peers(const Location& at, bool durable);

// The floor programs (in floors_dir) on the installer's folders, each stage
// as the program timed its work. Through the package's folder: unpack,
// rebuild, emptying and patch one after the other (no whole). Straight: the
// three archive stages in one program, then patch; the whole their sum.
Stages run_floors(const Location& at, const std::string& floors_dir);
Stages run_straight_floor(const Location& at, const std::string& floors_dir);

// xcopy /E /I /Q of the 1242 files under Wine.
double run_xcopy_under_wine(const Location& at, const std::string& wine);

// The Windows form of a Linux path (drive Z: is the root).
std::string windows_path(const fs::path& path);

}  // namespace starcz::bench
