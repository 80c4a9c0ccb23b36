// window-driver: runs an installer as a player would and times it, for the
// benchmark and the window tests (Windows programs, run under Wine).
//   window-driver window STAR_CZ_EXE GAMEDIR [--probe]
//   window-driver console STAR_CZ_CLI_EXE GAMEDIR
//   window-driver double-click STAR_CZ_CLI_EXE
//   window-driver answer STAR_CZ_EXE GAMEDIR GO_FOLDER ANSWER...
// window: starts the window with the game folder handed over, presses Start,
// waits for the completion message and confirms it, then closes the window.
// console: runs the console installer on the folder to its end. Both print
// "ms N", the milliseconds from the start to the completion message (window)
// or to the exit (console); the window also "from Start N", from Start
// pressed. Both bring Wine's desktop up before the clock starts. --probe
// also, while the install runs, asks the window for an answer (WM_NULL, 1 s
// at most) every 50 ms and tries to end it (a click and BM_CLICK on Zavřít,
// Alt+F4, WM_CLOSE, SC_CLOSE); it prints the probes and the longest answer,
// and fails unless every probe was answered and the window outlived every
// try. double-click: starts the console installer as Explorer does (a
// console of its own, no argument), prints what its console shows once it
// waits, whether it still runs a second later, then presses Enter and prints
// its exit status. answer: starts the window with the game folder handed
// over and presses Start; for each box that comes it prints its text, its
// buttons, the default one and the one with the focus, whether the window
// owns it, is disabled and still answers (WM_NULL); it prints "holding N"
// and waits until GO_FOLDER\go-N exists (a screenshot meanwhile), then
// gives the next ANSWER as a player would: yes or no (a click on that
// button), enter (the Enter key). Once every answer is given and no box has
// come for a second, it prints the window's state (status text, Start and
// Změna adresáře enabled), closes the window and fails on a box it had no
// answer for.
// labels: for the window already open (class StarCzForm1), prints "client
// WIDTH" and, for each static text, "static LEFT RIGHT TEXT" in client pixels.
// Exit status 0 when all went well.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "shell/win32/elevation.h"
#include "utf8_of.h"

namespace {

constexpr wchar_t kMessageTitle[] = L"Brozavil k ViD2: Star Trail";
constexpr wchar_t kClose[] = L"Zav\u0159\u00edt";
constexpr wchar_t kChangeFolder[] = L"Zm\u011bna adres\u00e1\u0159e";

double now_ms() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

using starcz::win32::quoted_argument;

std::wstring folder_of(const std::wstring& path) {
  const std::size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? L"." : path.substr(0, cut);
}

PROCESS_INFORMATION start(const std::wstring& exe, const std::wstring& game_dir, bool quiet) {
  std::wstring command = quoted_argument(exe) + L" " + quoted_argument(game_dir);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE nul = INVALID_HANDLE_VALUE;
  if (quiet) {
    nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                      OPEN_EXISTING, 0, nullptr);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
  }
  PROCESS_INFORMATION process{};
  const std::wstring cwd = folder_of(exe);
  if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, quiet, 0, nullptr, cwd.c_str(), &startup,
                      &process)) {
    std::fwprintf(stderr, L"window-driver: cannot start %ls (%lu)\n", exe.c_str(), GetLastError());
    std::exit(1);
  }
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  return process;
}

struct Search {
  DWORD process;
  const wchar_t* window_class;
  const wchar_t* title;
  HWND found;
};

BOOL CALLBACK match(HWND window, LPARAM data) {
  auto* s = reinterpret_cast<Search*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t text[256];
  if (owner != s->process || !IsWindowVisible(window)) return TRUE;
  if (GetClassNameW(window, text, 256) == 0 || std::wcscmp(text, s->window_class) != 0) return TRUE;
  if (s->title != nullptr && (GetWindowTextW(window, text, 256) == 0 || std::wcscmp(text, s->title) != 0)) {
    return TRUE;
  }
  s->found = window;
  return FALSE;
}

// A visible top-level window of the process, polled for every 2 ms (at most 5 minutes).
HWND wait_for_window(const PROCESS_INFORMATION& p, const wchar_t* window_class, const wchar_t* title,
                     const std::function<void()>& meanwhile = {}) {
  for (double end = now_ms() + 300000; now_ms() < end;) {
    Search s{p.dwProcessId, window_class, title, nullptr};
    EnumWindows(match, reinterpret_cast<LPARAM>(&s));
    if (s.found != nullptr) return s.found;
    if (WaitForSingleObject(p.hProcess, 0) == WAIT_OBJECT_0) break;
    if (meanwhile) meanwhile();
    Sleep(2);
  }
  std::fwprintf(stderr, L"window-driver: no window %ls\n", title != nullptr ? title : window_class);
  return nullptr;
}

// The tries to end the install that a window at work must ignore.
void try_to_end(HWND main, HWND close_button) {
  RECT r;
  GetWindowRect(close_button, &r);
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  INPUT click[2] = {};
  click[0].type = click[1].type = INPUT_MOUSE;
  click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, click, sizeof(INPUT));
  INPUT alt_f4[4] = {};
  for (INPUT& k : alt_f4) k.type = INPUT_KEYBOARD;
  alt_f4[0].ki.wVk = alt_f4[3].ki.wVk = VK_MENU;
  alt_f4[1].ki.wVk = alt_f4[2].ki.wVk = VK_F4;
  alt_f4[2].ki.dwFlags = alt_f4[3].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(4, alt_f4, sizeof(INPUT));
  PostMessageW(close_button, BM_CLICK, 0, 0);
  PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
  PostMessageW(main, WM_CLOSE, 0, 0);
}

int finish(const PROCESS_INFORMATION& p) {
  WaitForSingleObject(p.hProcess, 60000);
  DWORD code = 1;
  GetExitCodeProcess(p.hProcess, &code);
  CloseHandle(p.hThread);
  CloseHandle(p.hProcess);
  return static_cast<int>(code);
}

// Windows has its desktop running before any program starts; Wine starts
// its desktop process with the first window program of a session and ends
// it after the last. It is brought up before the clock starts, so that the
// times are the installer's and not the desktop's start.
void desktop_up() {
  GetDesktopWindow();
  Search none{0, L"", nullptr, nullptr};
  EnumWindows(match, reinterpret_cast<LPARAM>(&none));
}

int run_console(const std::wstring& exe, const std::wstring& game_dir) {
  desktop_up();
  const double begin = now_ms();
  const PROCESS_INFORMATION p = start(exe, game_dir, true);
  const int code = finish(p);
  std::printf("ms %.0f\n", now_ms() - begin);
  return code == 0 ? 0 : 1;
}

int run_window(const std::wstring& exe, const std::wstring& game_dir, bool probe) {
  desktop_up();
  const double begin = now_ms();
  const PROCESS_INFORMATION p = start(exe, game_dir, false);
  HWND main = wait_for_window(p, L"StarCzForm1", nullptr);
  HWND start_button = main ? FindWindowExW(main, nullptr, L"Button", L"Start") : nullptr;
  HWND close_button = main ? FindWindowExW(main, nullptr, L"Button", kClose) : nullptr;
  if (start_button == nullptr || close_button == nullptr) {
    TerminateProcess(p.hProcess, 1);
    return 1;
  }
  const double pressed = now_ms();
  PostMessageW(start_button, BM_CLICK, 0, 0);

  int probes = 0, unanswered = 0;
  double longest = 0, next_probe = now_ms() + 50;
  std::function<void()> poke;
  if (probe) {
    poke = [&] {
      if (now_ms() < next_probe) return;
      const double sent = now_ms();
      DWORD_PTR result = 0;
      if (SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &result) == 0) ++unanswered;
      longest = std::max(longest, now_ms() - sent);
      if (++probes == 4) try_to_end(main, close_button);
      next_probe = now_ms() + 50;
    };
  }
  HWND message = wait_for_window(p, L"#32770", kMessageTitle, poke);
  const double took = now_ms() - begin;
  const bool kept = IsWindow(main);
  if (message == nullptr) {
    TerminateProcess(p.hProcess, 1);
    return 1;
  }
  std::printf("ms %.0f\nfrom Start %.0f\n", took, took - (pressed - begin));
  PostMessageW(message, WM_COMMAND, IDOK, 0);
  bool kept_after = true;
  if (probe) {
    Sleep(500);  // a click taken in the meantime would act now
    kept_after = IsWindow(main);
    std::printf("probes %d, unanswered %d, longest answer %.0f ms\n", probes, unanswered, longest);
    std::printf("window kept during the install: %s, after it: %s\n", kept ? "yes" : "no",
                kept_after ? "yes" : "no");
  }
  // Closed as soon as it takes input again (a close while it works is ignored).
  for (int i = 0; i < 600; ++i) {
    PostMessageW(main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(p.hProcess, 100) == WAIT_OBJECT_0) break;
  }
  const int code = finish(p);
  const bool probed_well = !probe || (probes >= 4 && unanswered == 0 && kept && kept_after);
  return code == 0 && probed_well ? 0 : 1;
}

// The whole text of the console this program is attached to.
std::wstring console_text() {
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info;
  std::wstring text;
  if (out != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(out, &info)) {
    const SHORT width = info.dwSize.X;
    std::wstring row(static_cast<std::size_t>(width), L' ');
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
      DWORD read = 0;
      ReadConsoleOutputCharacterW(out, row.data(), static_cast<DWORD>(width), COORD{0, y}, &read);
      std::wstring line = row.substr(0, read);
      line.erase(line.find_last_not_of(L' ') + 1);
      text += line + L"\n";
    }
  }
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  return text;
}

void press_enter() {
  HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, 0, nullptr);
  INPUT_RECORD keys[2] = {};
  for (int i = 0; i < 2; ++i) {
    keys[i].EventType = KEY_EVENT;
    keys[i].Event.KeyEvent.bKeyDown = i == 0;
    keys[i].Event.KeyEvent.wRepeatCount = 1;
    keys[i].Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
    keys[i].Event.KeyEvent.uChar.UnicodeChar = L'\r';
  }
  DWORD written = 0;
  WriteConsoleInputW(in, keys, 2, &written);
  CloseHandle(in);
}

struct DoubleClick {
  std::wstring text;  // what the console showed
  bool waits = false;
  bool ended = false;
  DWORD code = 1;
};

// One double-click; the installer starts `settle_ms` after the driver left
// the console, so that it is the console's only process.
DoubleClick double_click_once(const std::wstring& exe, DWORD settle_ms) {
  // Explorer's way, made by hand: a new console that only the installer
  // keeps, its input and output that console.
  DoubleClick result;
  FreeConsole();
  if (!AllocConsole()) return result;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          &inherit, OPEN_EXISTING, 0, nullptr);
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inherit, OPEN_EXISTING, 0, nullptr);
  std::wstring line = quoted_argument(exe);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = startup.hStdError = out;
  PROCESS_INFORMATION p{};
  if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                      folder_of(exe).c_str(), &startup, &p)) {
    std::fwprintf(stderr, L"window-driver: cannot start %ls (%lu)\n", exe.c_str(), GetLastError());
    return result;
  }
  CloseHandle(in);
  CloseHandle(out);
  FreeConsole();
  Sleep(
      settle_ms);  // Wine's console lets go of this process a little later (later still on a loaded machine)
  ResumeThread(p.hThread);
  for (int i = 0; i < 500 && result.text.find(L"Enter") == std::wstring::npos; ++i) {
    Sleep(20);
    if (WaitForSingleObject(p.hProcess, 0) == WAIT_OBJECT_0) break;  // it did not wait
    if (AttachConsole(p.dwProcessId)) {
      result.text = console_text();
      if (result.text.find(L"Enter") == std::wstring::npos) FreeConsole();
    }
  }
  Sleep(1000);
  result.waits = WaitForSingleObject(p.hProcess, 0) == WAIT_TIMEOUT;
  press_enter();
  FreeConsole();
  result.ended = WaitForSingleObject(p.hProcess, 10000) == WAIT_OBJECT_0;
  GetExitCodeProcess(p.hProcess, &result.code);
  if (!result.ended) TerminateProcess(p.hProcess, 1);
  CloseHandle(p.hThread);
  CloseHandle(p.hProcess);
  return result;
}

int run_double_click(const std::wstring& exe) {
  // A loaded machine may keep the driver in the console past the settling
  // time; the installer then rightly takes it for a script. Only a program
  // that never waits fails every try.
  DoubleClick result;
  for (DWORD settle_ms = 2000; settle_ms <= 8000 && !result.waits; settle_ms *= 2) {
    result = double_click_once(exe, settle_ms);
  }
  std::printf("%s", utf8_of(result.text).c_str());
  std::printf("still waiting a second later: %s\nended after Enter: %s, exit status %lu\n",
              result.waits ? "yes" : "no", result.ended ? "yes" : "no", result.code);
  return result.waits && result.ended ? 0 : 1;
}

std::wstring text_of(HWND window) {
  wchar_t text[4096];
  const int length = window != nullptr ? GetWindowTextW(window, text, 4096) : 0;
  return std::wstring(text, static_cast<std::size_t>(std::max(length, 0)));
}

const char* yes_no(bool yes) {
  return yes ? "yes" : "no";
}

// The children of a box: its text (the longest static text) and its visible buttons, left to right.
struct BoxParts {
  std::wstring text;
  std::vector<HWND> buttons;
};

BOOL CALLBACK collect_part(HWND child, LPARAM data) {
  auto* parts = reinterpret_cast<BoxParts*>(data);
  wchar_t name[64];
  if (!IsWindowVisible(child) || GetClassNameW(child, name, 64) == 0) return TRUE;
  if (_wcsicmp(name, L"Button") == 0) parts->buttons.push_back(child);
  if (_wcsicmp(name, L"Static") == 0) {
    const std::wstring text = text_of(child);
    if (text.size() > parts->text.size()) parts->text = text;
  }
  return TRUE;
}

BoxParts parts_of(HWND box) {
  BoxParts parts;
  EnumChildWindows(box, collect_part, reinterpret_cast<LPARAM>(&parts));
  std::sort(parts.buttons.begin(), parts.buttons.end(), [](HWND a, HWND b) {
    RECT ra, rb;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    return ra.left < rb.left;
  });
  return parts;
}

void send_input(INPUT* inputs, UINT count) {
  SendInput(count, inputs, sizeof(INPUT));
  Sleep(50);
}

void click_on(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  INPUT click[2] = {};
  click[0].type = click[1].type = INPUT_MOUSE;
  click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  send_input(click, 2);
}

void press_key(WORD key) {
  INPUT press[2] = {};
  press[0].type = press[1].type = INPUT_KEYBOARD;
  press[0].ki.wVk = press[1].ki.wVk = key;
  press[1].ki.dwFlags = KEYEVENTF_KEYUP;
  send_input(press, 2);
}

bool wait_until_gone(HWND window) {
  for (int i = 0; i < 500 && IsWindow(window) && IsWindowVisible(window); ++i) Sleep(20);
  return !IsWindow(window) || !IsWindowVisible(window);
}

// A box of the process that is there now, or nullptr.
HWND box_now(const PROCESS_INFORMATION& p) {
  Search s{p.dwProcessId, L"#32770", kMessageTitle, nullptr};
  EnumWindows(match, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

void describe_box(int n, HWND box, HWND main) {
  const BoxParts parts = parts_of(box);
  std::printf("box %d text: %s\n", n, utf8_of(parts.text).c_str());
  std::string buttons;
  for (HWND b : parts.buttons) buttons += (buttons.empty() ? "" : " | ") + utf8_of(text_of(b));
  std::printf("box %d buttons: %s\n", n, buttons.c_str());
  // The default button is drawn as one: Wine's box sets the style, not the dialog's default id.
  std::string defaults;
  for (HWND b : parts.buttons) {
    if ((GetWindowLongW(b, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) defaults += utf8_of(text_of(b));
  }
  std::printf("box %d default: %s\n", n, defaults.c_str());
  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &thread);
  std::printf("box %d focus: %s\n", n, utf8_of(text_of(thread.hwndFocus)).c_str());
  DWORD_PTR result = 0;
  const bool answers = SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &result) != 0;
  std::printf("box %d owned by the window: %s, window disabled: %s, window answers: %s\n", n,
              yes_no(GetWindow(box, GW_OWNER) == main), yes_no(!IsWindowEnabled(main)), yes_no(answers));
  std::fflush(stdout);
}

bool hold(int n, const std::wstring& folder) {
  std::printf("holding %d\n", n);
  std::fflush(stdout);
  const std::wstring go = folder + L"\\go-" + std::to_wstring(n);
  for (int i = 0; i < 3000; ++i) {
    if (GetFileAttributesW(go.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    Sleep(20);
  }
  std::fwprintf(stderr, L"window-driver: no %ls\n", go.c_str());
  return false;
}

bool give(const std::wstring& answer, HWND box) {
  SetForegroundWindow(box);
  if (answer == L"enter") {
    press_key(VK_RETURN);
  } else if (answer == L"yes" || answer == L"no") {
    const HWND button = GetDlgItem(box, answer == L"yes" ? IDYES : IDNO);
    if (button == nullptr || !IsWindowVisible(button)) return false;
    click_on(button);
  } else {
    return false;
  }
  return wait_until_gone(box);
}

int run_answers(const std::wstring& exe, const std::wstring& game_dir, const std::wstring& go_folder,
                const std::vector<std::wstring>& answers) {
  desktop_up();
  const PROCESS_INFORMATION p = start(exe, game_dir, false);
  HWND main = wait_for_window(p, L"StarCzForm1", nullptr);
  HWND start_button = main ? FindWindowExW(main, nullptr, L"Button", L"Start") : nullptr;
  HWND folder_button = main ? FindWindowExW(main, nullptr, L"Button", kChangeFolder) : nullptr;
  if (start_button == nullptr || folder_button == nullptr) {
    TerminateProcess(p.hProcess, 1);
    return 1;
  }
  PostMessageW(start_button, BM_CLICK, 0, 0);
  bool ok = true;
  int n = 0;
  for (const std::wstring& answer : answers) {
    HWND box = wait_for_window(p, L"#32770", kMessageTitle);
    if (box == nullptr) {
      ok = false;
      break;
    }
    Sleep(300);  // laid out and painted
    describe_box(++n, box, main);
    if (!hold(n, go_folder) || !give(answer, box)) {
      std::fwprintf(stderr, L"window-driver: box %d not answered %ls\n", n, answer.c_str());
      ok = false;
      break;
    }
    std::printf("box %d answered: %s\n", n, utf8_of(answer).c_str());
  }
  // A second without a box: the sequence has ended, or shows nothing more.
  for (int i = 0; ok && i < 50; ++i) {
    if (HWND box = box_now(p)) {
      describe_box(++n, box, main);
      std::printf("box %d had no answer\n", n);
      ok = false;
    }
    Sleep(20);
  }
  std::printf("status: %s\nStart enabled: %s\nfolder button enabled: %s\n",
              utf8_of(text_of(FindWindowExW(main, nullptr, L"Static", nullptr))).c_str(),
              yes_no(IsWindowEnabled(start_button)), yes_no(IsWindowEnabled(folder_button)));
  std::fflush(stdout);
  for (int i = 0; i < 600; ++i) {
    if (box_now(p) != nullptr) break;  // a late box: closing would hide it
    PostMessageW(main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(p.hProcess, 100) == WAIT_OBJECT_0) break;
  }
  if (box_now(p) != nullptr) {
    std::printf("a box came late\n");
    TerminateProcess(p.hProcess, 1);
    ok = false;
  }
  const int code = finish(p);
  return ok && code == 0 ? 0 : 1;
}

BOOL CALLBACK print_static(HWND child, LPARAM) {
  wchar_t name[32] = {};
  GetClassNameW(child, name, 32);
  if (_wcsicmp(name, L"Static") != 0) return TRUE;
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  std::printf("static %ld %ld %s\n", r.left, r.right, utf8_of(text_of(child)).c_str());
  return TRUE;
}

int print_labels() {
  const HWND main = FindWindowW(L"StarCzForm1", nullptr);
  if (main == nullptr) return 1;
  RECT client;
  GetClientRect(main, &client);
  std::printf("client %ld\n", client.right - client.left);
  EnumChildWindows(main, print_static, 0);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  const bool probe = argc == 5 && std::wcscmp(argv[4], L"--probe") == 0;
  if (mode == L"console" && argc == 4) return run_console(argv[2], argv[3]);
  if (mode == L"double-click" && argc == 3) return run_double_click(argv[2]);
  if (mode == L"window" && (argc == 4 || probe)) return run_window(argv[2], argv[3], probe);
  if (mode == L"labels" && argc == 2) return print_labels();
  if (mode == L"answer" && argc >= 6) return run_answers(argv[2], argv[3], argv[4], {argv + 5, argv + argc});
  std::fputws(
      L"usage: window-driver window STAR_CZ_EXE GAMEDIR [--probe]\n"
      L"       window-driver console STAR_CZ_CLI_EXE GAMEDIR\n"
      L"       window-driver double-click STAR_CZ_CLI_EXE\n"
      L"       window-driver answer STAR_CZ_EXE GAMEDIR GO_FOLDER yes|no|enter...\n"
      L"       window-driver labels\n",
      stderr);
  return 2;
}
