// What a program needs from its system before it starts: its arguments in
// UTF-8 (Windows hands them over in UTF-16: every program takes them from
// here) and, for a console program, UTF-8 output.
#pragma once

#include <string>
#include <vector>

namespace starcz {

// Sets the console to UTF-8 where that is a setting of its own.
void prepare_console();
// True when the program has a console of its own, as Explorer gives it on a
// double-click, and reads and writes it: no script or console started it.
bool console_of_its_own();
// Shows a text on the program's own console, in its letters whatever the
// console's code page (call only when console_of_its_own() holds).
void show_on_console(const std::string& utf8);
// Waits until a line (Enter) is read, or the input ends.
void wait_for_enter();
// The program's arguments after its name, as UTF-8 (on Windows from the
// process's own command line: argc and argv are not looked at).
std::vector<std::string> utf8_arguments(int argc, char** argv);

}  // namespace starcz
