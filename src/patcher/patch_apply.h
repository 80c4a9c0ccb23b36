// Applies one patch to the executable through its block cache.
#pragma once

#include "files/files.h"
#include "patcher/block_cache.h"
#include "patcher/patch_list.h"

namespace starcz {

// Where the executable holds E[i], it gets R[i]; every other byte of the range
// keeps its value, also where E has no byte i. A position of 0 or less fails
// with the file layer's seek error, a range reaching the end of the file with
// 100 after the bytes before the end were handled. The changes wait in the
// cache until its flush().
void apply_patch(BlockCache& cache, files::File& exe, const Patch& patch);

}  // namespace starcz
