// What a program needs from its system before it starts: its arguments in
// UTF-8 (Windows hands them over in UTF-16: every program takes them from
// here) and, for a console program, its texts written so that they read
// right on a console and stay UTF-8 bytes for a script.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace starcz {

// Sets the console to UTF-8 where that is a setting of its own (for a
// program that writes its bytes through stdio; write_console needs none).
void prepare_console();
// True when the program has a console of its own, as Explorer gives it on a
// double-click, and reads and writes it: no script or console started it.
bool console_of_its_own();

enum class ConsoleStream { Out, Err };
// Writes UTF-8 text to stdout or stderr, flushed. On a Windows console it
// goes as UTF-16, in its letters whatever the console's code page; to a
// pipe or a file (and on POSIX) as the bytes.
void write_console(ConsoleStream stream, std::string_view utf8);
// Waits until a line (Enter) is read, or the input ends.
void wait_for_enter();
// The program's arguments after its name, as UTF-8 (on Windows from the
// process's own command line: argc and argv are not looked at).
std::vector<std::string> utf8_arguments(int argc, char** argv);

}  // namespace starcz
