#include "patcher/patch_exe.h"

#include <stdexcept>

namespace starcz {

void PatchExe(const std::string&, const std::string&) { throw std::logic_error("PatchExe: not built yet"); }

}  // namespace starcz
