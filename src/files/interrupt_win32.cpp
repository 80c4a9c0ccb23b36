// Interrupt clean-up for the Windows console: Ctrl+C, Ctrl+Break and the
// console window closed remove the named files before the program ends.
#include <windows.h>

#include <atomic>
#include <cwchar>

#include "files/interrupt.h"
#include "files/wide_win32.h"

namespace starcz::files::interrupt {
namespace {

constexpr int kSlots = 8;
constexpr std::size_t kPathMax = 4096;

wchar_t paths[kSlots][kPathMax];
std::atomic<bool> taken[kSlots];
std::atomic<bool> used[kSlots];

BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  // A file still open is deleted when its handle closes, which ending the process does.
  for (int i = 0; i < kSlots; ++i) {
    if (used[i].load()) DeleteFileW(paths[i]);
  }
  ExitProcess(130);
}

}  // namespace

void install() {
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

int add(const std::string& native_path) {
  const std::wstring wide = wide_path(native_path);
  if (wide.size() >= kPathMax) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (!taken[i].exchange(true)) {
      std::wmemcpy(paths[i], wide.c_str(), wide.size() + 1);
      used[i].store(true);
      return i;
    }
  }
  return -1;
}

void drop(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  used[slot].store(false);
  taken[slot].store(false);
}

}  // namespace starcz::files::interrupt
