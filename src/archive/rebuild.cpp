#include "archive/rebuild.h"

#include <stdexcept>

namespace starcz {

void RebuildArchive(const std::string&, const std::string&, Progress&) { throw std::logic_error("RebuildArchive: not built yet"); }

}  // namespace starcz
