// What a console program needs from its system before it starts: UTF-8
// output and the arguments in UTF-8 (Windows hands them over in UTF-16).
#pragma once

#include <string>
#include <vector>

namespace starcz {

// Sets the console to UTF-8 where that is a setting of its own.
void prepare_console();
// The program's arguments after its name, as UTF-8.
std::vector<std::string> utf8_arguments(int argc, char** argv);

}  // namespace starcz
