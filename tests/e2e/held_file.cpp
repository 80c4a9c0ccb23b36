// The hold-file helper, started and ended by a test (held_file.h).
#ifdef _WIN32
#include "e2e/held_file.h"

#include <windows.h>

#include <chrono>
#include <thread>

#include "e2e/programs.h"

namespace starcz::test {
namespace {

// Starts a helper process that holds a file, so that a test can run the installer against a locked
// one. The constructor builds the command line and waits until the helper's ready file appears.
// let_go creates the file that releases an open-ended hold, and the destructor calls it before
// waiting for the process.
std::wstring argument(const std::wstring& arg) {
  std::wstring out = L"\"";
  std::size_t slashes = 0;
  for (wchar_t c : arg) {
    slashes = c == L'\\' ? slashes + 1 : 0;
    out += c;
  }
  return out.append(slashes, L'\\') + L"\"";
}

}  // namespace

HeldFile::HeldFile(const fs::path& file, const std::string& sharing, int ms, const fs::path& appears) {
  const fs::path ready = scratch_.path() / "ready";
  std::wstring release = ms == kUntilLetGo
                             ? L"@" + (scratch_.path() / "let-go").wstring()
                             : std::to_wstring(ms) + (appears.empty() ? L"" : L"@" + appears.wstring());
  std::wstring command = argument(fs::path(hold_program()).wstring()) + L" " + argument(file.wstring()) +
                         L" " + argument(fs::path(sharing).wstring()) + L" " + argument(ready.wstring()) +
                         L" " + argument(release);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &info)) {
    return;
  }
  CloseHandle(info.hThread);
  process_ = info.hProcess;
  // 2000 waits of 5 ms allow about ten seconds; holds_ stays false if the helper ends before it is
  // ready.
  for (int i = 0; i < 2000 && !holds_; ++i) {
    holds_ = fs::exists(ready);
    if (!holds_ && WaitForSingleObject(info.hProcess, 5) == WAIT_OBJECT_0) break;  // it gave up
  }
}

HeldFile::~HeldFile() {
  let_go();
  if (process_ == nullptr) return;
  // A helper that outlasts ten seconds is ended by force.
  if (WaitForSingleObject(process_, 10000) != WAIT_OBJECT_0) TerminateProcess(process_, 1);
  CloseHandle(process_);
}

void HeldFile::let_go() {
  if (!fs::exists(scratch_.path() / "let-go")) write_bytes(scratch_.path() / "let-go", "");
}

}  // namespace starcz::test
#endif
