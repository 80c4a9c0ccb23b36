// Held interrupts on Windows: a console handler of our own, called before
// the file layer's, notes the event and keeps it waiting until the hold
// ends; then the layer's handler removes its files and ends the program.
#include <windows.h>

#include <atomic>

#include "held_interrupts.h"

namespace starcz::tool {
namespace {

std::atomic<int> depth{0};
std::atomic<bool> interrupted{false};
HANDLE released = nullptr;  // manual reset: set while nothing is held

BOOL WINAPI hold_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  interrupted = true;
  WaitForSingleObject(released, INFINITE);
  return FALSE;  // on to the next handler, which ends the program
}

}  // namespace

HeldInterrupts::HeldInterrupts() {
  if (depth++ > 0) return;
  if (released == nullptr) released = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ResetEvent(released);
  SetConsoleCtrlHandler(hold_event, TRUE);
}

HeldInterrupts::~HeldInterrupts() {
  if (--depth > 0) return;
  SetConsoleCtrlHandler(hold_event, FALSE);
  SetEvent(released);
  // The handler's thread ends the program; this one must write nothing more.
  if (interrupted) Sleep(INFINITE);
}

bool HeldInterrupts::pending() {
  return interrupted;
}

}  // namespace starcz::tool
