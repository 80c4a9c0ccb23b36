// Applies the patch list to the executable in place. The executable's blocks
// are read once and its changes written back in spans; what ends up on disk
// and which error stops the run are those of a byte-by-byte
// read-compare-write walk over each patch's range.
#include "patcher/patch_exe.h"

#include "files/files.h"
#include "patcher/block_cache.h"
#include "patcher/patch_apply.h"
#include "patcher/patch_list.h"

namespace starcz {

void PatchExe(files::FileSystem& fs, const std::string& exePath, const std::string& installerDir) {
  files::File exe = fs.open(exePath);  // first, so its failures come before the list's
  files::File list = fs.open_text(installerDir + "alone\\star.txt");
  PatchListReader reader(list);
  BlockCache cache(exe);
  try {
    while (!reader.at_end()) apply_patch(cache, exe, reader.next());
  } catch (...) {
    // The patches before the failure stay applied. Should their write fail,
    // that error comes first, as it would have in a byte-by-byte walk.
    cache.flush();
    throw;
  }
  cache.flush();
  exe.close();
  list.close();
}

}  // namespace starcz
