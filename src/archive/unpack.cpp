#include "archive/unpack.h"

#include <stdexcept>

namespace starcz {

void UnpackArchive(const std::string&, const std::string&, Progress&) { throw std::logic_error("UnpackArchive: not built yet"); }

}  // namespace starcz
