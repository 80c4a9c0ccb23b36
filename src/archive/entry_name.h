// The one rule for which slot names may become files in the working folder.
#pragma once

#include <string>

namespace starcz {

// Why a slot name cannot be an entry file, or nullptr when it can. A name
// must be a plain file name that means the same file on every system: not
// empty, no byte below 32 and none of \ / : * ? " < > |, not "." or "..",
// not ending in a dot or a blank, and no Windows device name (CON, PRN, AUX,
// NUL, COM0-COM9, LPT0-LPT9, CONIN$, CONOUT$ in any case, alone or before an
// extension, blanks before the dot ignored).
const char* entry_name_problem(const std::string& name);

inline bool is_entry_name(const std::string& name) {
  return entry_name_problem(name) == nullptr;
}

}  // namespace starcz
