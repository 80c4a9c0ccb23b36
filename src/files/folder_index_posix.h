// Case-blind lookup of one name in a folder, read from the folder itself each
// time it is asked: what changes there, by us or by others, is seen at once.
#pragma once

#include <optional>
#include <string>

namespace starcz::files::posix {

// The first entry of the folder, in byte order, that equals the name without
// regard to ASCII case; empty when there is none. "" stands for the current
// folder.
std::string find_case_variant(const std::string& folder, const std::string& name);

// The name as the folder lists it, read from the folder itself: the name
// when it is listed so, else its first case variant in byte order; nullopt
// when it has neither or cannot be read. "" stands for the current folder.
std::optional<std::string> listed_name(const std::string& folder, const std::string& name);

}  // namespace starcz::files::posix
