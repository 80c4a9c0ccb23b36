// Applies the part of one patch that lies in the executable's window.
#pragma once

#include <cstdint>

#include "patcher/exe_window.h"
#include "patcher/patch_list.h"

namespace starcz {

// Where the executable holds E[i], it gets R[i]; every other byte of the range
// keeps its value, also where E has no byte i. Only the bytes of the range
// before `end` (the end of the file, as far as the patch may go) that lie in
// the window are handled; the position must be 1 or more. The changes wait in
// the window until its flush().
void apply_patch(ExeWindow& window, const Patch& patch, std::int64_t end);

}  // namespace starcz
