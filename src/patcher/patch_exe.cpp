// Applies the patch list to the executable in place. The executable's blocks
// are read once and its changes written back in spans; what ends up on disk
// and which error stops the run are those of a byte-by-byte
// read-compare-write walk over each patch's range.
#include "patcher/patch_exe.h"

#include <cstdint>

#include "archive/names.h"
#include "files/files.h"
#include "patcher/block_cache.h"
#include "patcher/patch_apply.h"
#include "patcher/patch_list.h"

namespace starcz {

void PatchExe(files::FileSystem& fs, const std::string& exePath, const std::string& installerDir,
              const PatchBuffers& buffers) {
  files::File exe = fs.open(exePath);  // first, so its failures come before the list's
  files::File list = fs.open_text(installerDir + kPackageAloneFolder + kPatchListName);
  PatchListReader reader(list, buffers.list_buffer);
  BlockCache cache(exe, buffers.exe_block);
  try {
    while (!reader.at_end()) {
      const Patch patch = reader.next();
      // Setting the executable's position before its first byte fails, also
      // for an empty replacement: the error and its code are the file layer's.
      if (patch.position < 1) exe.seek(std::int64_t{patch.position} - 1);
      apply_patch(cache, patch);
    }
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
