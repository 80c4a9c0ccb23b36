// The programs the end-to-end tests drive. The build names them; the
// Windows build's runner under Wine names its copies in the environment.
#pragma once

#include <string>

namespace starcz::test {

std::string cli_program();
std::string demo_program();
std::string tool_program();
// The helper that holds a file open for a while (Windows builds only).
std::string hold_program();

// What a program file is called here: "name" or "name.exe".
std::string program_file(const std::string& name);

}  // namespace starcz::test
