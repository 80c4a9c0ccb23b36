// The hint for a text typed in UTF-8: the game's texts are 8-bit, so a
// replacement holding UTF-8 sequences shows as two odd characters each.
#pragma once

#include <cstdint>
#include <string>

namespace starcz::tool {

// True when text is well-formed UTF-8 throughout and holds at least one
// sequence of two or more bytes; an 8-bit text in which two letters happen
// to form such a sequence ("\xDA\x8E") nearly always has other bytes that
// cannot stand in UTF-8.
bool looks_like_utf8(const std::string& text);

// "warning: the text at position P looks like UTF-8; ..." without a line end.
std::string utf8_warning(std::int64_t position);

// The same for the patch list of a package, with its line.
std::string list_utf8_warning(long line, std::int64_t position);

}  // namespace starcz::tool
