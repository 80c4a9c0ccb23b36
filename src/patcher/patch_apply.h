// Applies one patch to the executable through its block cache.
#pragma once

#include "patcher/block_cache.h"
#include "patcher/patch_list.h"

namespace starcz {

// Where the executable holds E[i], it gets R[i]; every other byte of the range
// keeps its value, also where E has no byte i. The position must be 1 or more
// (the caller lets the file layer refuse the others). A range reaching the end
// of the file fails with 100 after the bytes before the end were handled. The
// changes wait in the cache until its flush().
void apply_patch(BlockCache& cache, const Patch& patch);

}  // namespace starcz
