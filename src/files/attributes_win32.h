// What only Windows keeps on a file: whether its read-only attribute is set.
#pragma once

#include <string>

namespace starcz::files {

// True when the file exists and its read-only attribute is set.
bool read_only_attribute(const std::string& path);

}  // namespace starcz::files
