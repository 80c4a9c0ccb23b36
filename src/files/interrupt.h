// Files that must not outlive an interrupted program: the file layer names
// them here while they exist, and an interrupt (SIGINT, SIGTERM, SIGHUP;
// Ctrl+C, Ctrl+Break or the console closed on Windows) removes them before
// the program ends with 128 + the signal's number.
#pragma once

#include <string>

namespace starcz::files::interrupt {

// Sets the handlers up; the programs call it once at start.
void install();
// Names a file to remove on an interrupt; returns its slot, or -1 when all
// slots are taken (the file then only goes the usual way).
int add(const std::string& native_path);
void drop(int slot);

}  // namespace starcz::files::interrupt
