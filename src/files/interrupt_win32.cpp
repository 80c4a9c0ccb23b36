// Interrupt clean-up for the Windows console: Ctrl+C, Ctrl+Break and the
// console window closed remove the named files before the program ends.
#include <windows.h>

#include "files/interrupt.h"
#include "files/interrupt_slots.h"
#include "files/wide_win32.h"

namespace starcz::files::interrupt {
namespace {

Slots<wchar_t> slots;

BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  // A file still open is deleted when its handle closes, which ending the process does.
  slots.remove_all([](const wchar_t* path) { DeleteFileW(path); });
  ExitProcess(130);
}

}  // namespace

void install() {
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

int add(const std::string& native_path) {
  return slots.add(wide_path(native_path));
}

void drop(int slot) {
  slots.drop(slot);
}

}  // namespace starcz::files::interrupt
