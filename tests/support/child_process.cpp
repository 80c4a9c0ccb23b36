// Starting other processes for the tests (see child_process.h): fork and
// exec on POSIX, CreateProcessW on Windows.
#include "support/child_process.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cwchar>
#include <stdexcept>

#include "support/test_util.h"
#ifdef _WIN32
#include "shell/win32/elevation.h"
#endif

#ifndef _WIN32
// Runs programs for the tests and brings back their exit codes and output, once with POSIX calls
// and once with the Windows API. On POSIX, run() and Child both start programs through spawn():
// run() sends output to files that it reads after the end, while Child reads a pipe as the program
// goes. Child's waiting, stopping and killing all depend on pid_, which turns to -1 once wait()
// has collected the end. exit_code_in_child() forks without starting a program.
extern char** environ;
#endif

namespace starcz::test {

#ifndef _WIN32
namespace {

// The environment a child gets: the extra variables, then ours without the
// names they set. Built before fork(), since the child may only exec.
std::vector<std::string> child_environment(const std::vector<std::string>& extra) {
  std::vector<std::string> all = extra;
  for (char** at = environ; *at != nullptr; ++at) {
    const std::string entry = *at;
    bool replaced = false;
    // The compared part keeps its '=', so an extra PATH=/x replaces PATH=... but leaves
    // PATHEXT=... alone.
    for (const std::string& e : extra)
      replaced = replaced || entry.rfind(e.substr(0, e.find('=') + 1), 0) == 0;
    if (!replaced) all.push_back(entry);
  }
  return all;
}

// The result points into strings, which must outlive it and stay unchanged; the null at the end is
// how execve() finds where the list stops.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Starts program with stdin from /dev/null and stdout and stderr on the
// given descriptors (-1: /dev/null).
pid_t spawn(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& env, const std::string& cwd, int out_fd, int err_fd) {
  std::vector<std::string> argv_strings = {program};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<std::string> env_strings = child_environment(env);
  const std::vector<char*> argv = pointers(argv_strings);
  const std::vector<char*> envp = pointers(env_strings);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int null_fd = ::open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    // Copies made by dup2() don't inherit close-on-exec, so the output stays open as 1 and 2
    // across execve() while the caller's own descriptors close.
    dup2(out_fd >= 0 ? out_fd : null_fd, 1);
    dup2(err_fd >= 0 ? err_fd : null_fd, 2);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    execve(program.c_str(), argv.data(), envp.data());
    // Reached only when execve() fails. _exit() skips the exit handlers and stdio buffers copied
    // from the test process, which would otherwise run or be flushed twice.
    _exit(127);
  }
  return pid;
}

int exit_code_of(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string drain(int fd) {
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  return text;
}

}  // namespace

RunResult run(const std::string& program, const std::vector<std::string>& args,
              const std::vector<std::string>& env, const std::string& cwd) {
  // Output goes to temporary files so that neither pipe can fill and block.
  char out_name[] = "/tmp/star-cz-out-XXXXXX";
  char err_name[] = "/tmp/star-cz-err-XXXXXX";
  const int out_fd = mkostemp(out_name, O_CLOEXEC);
  const int err_fd = mkostemp(err_name, O_CLOEXEC);
  if (out_fd < 0 || err_fd < 0) throw std::runtime_error("mkstemp failed");
  // The files live on through the open descriptors and vanish when those close, so no names are
  // left in /tmp.
  unlink(out_name);
  unlink(err_name);
  const pid_t pid = spawn(program, args, env, cwd, out_fd, err_fd);
  int status = 0;
  waitpid(pid, &status, 0);
  RunResult result;
  result.exit_code = exit_code_of(status);
  // The child shares these file offsets, so they stand after its last write; without going back to
  // 0, drain() would miss that output.
  lseek(out_fd, 0, SEEK_SET);
  lseek(err_fd, 0, SEEK_SET);
  result.out = drain(out_fd);
  result.err = drain(err_fd);
  close(out_fd);
  close(err_fd);
  return result;
}

Child::Child(const std::string& program, const std::vector<std::string>& args, Stderr err) {
  int fds[2];
  // Close-on-exec, so that children started meanwhile by other threads do
  // not hold this pipe open.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  try {
    pid_ = spawn(program, args, {}, {}, fds[1], err == Stderr::kWithStdout ? fds[1] : -1);
  } catch (...) {
    // A constructor that throws gets no destructor call, so both ends are closed here.
    close(fds[0]);
    close(fds[1]);
    throw;
  }
  // While this process held a write end, read() would never report the end of the output.
  close(fds[1]);
  out_ = fds[0];
}

Child::~Child() {
  if (pid_ > 0) kill();
}

bool Child::read_line() {
  std::string line;
  char c;
  // One byte at a time, so nothing past the newline is taken. An unfinished last line reaches
  // output_ but not lines_.
  while (::read(out_, &c, 1) == 1) {
    output_ += c;
    if (c == '\n') {
      lines_.push_back(line);
      return true;
    }
    line += c;
  }
  return false;
}

bool Child::wait_for(const std::string& text) {
  while (read_line()) {
    if (lines_.back() == text) return true;
  }
  return false;
}

void Child::signal(int number) {
  // After wait() pid_ is -1, and kill(-1, ...) would signal every process the user may signal.
  if (pid_ > 0) ::kill(pid_, number);
}

bool Child::stop() {
  if (pid_ < 0) return false;
  ::kill(pid_, SIGSTOP);
  siginfo_t info{};
  // WNOWAIT: an end stays there for wait().
  while (waitid(P_PID, static_cast<id_t>(pid_), &info, WSTOPPED | WEXITED | WNOWAIT) != 0) {
    if (errno != EINTR) return false;
  }
  return info.si_code == CLD_STOPPED;
}

int Child::wait() {
  if (pid_ < 0) return status_;
  // Emptying the pipe first keeps a child with much to print from blocking on a full pipe, which
  // would leave waitpid() waiting for ever.
  while (read_line()) {
  }
  int status = 0;
  waitpid(pid_, &status, 0);
  close(out_);
  pid_ = -1;
  // A child ended by SIGKILL, number 9, gives 137.
  status_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  return status_;
}

int Child::kill() {
  // SIGKILL also ends a stopped child, so this works after stop() without a SIGCONT.
  signal(SIGKILL);
  return wait();
}

int exit_code_in_child(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // An exit status carries eight bits: a body returning -1 gives 255, which stays apart from the
  // -1 for a signal.
  if (pid == 0) _exit(body() & 0xFF);
  int status = 0;
  waitpid(pid, &status, 0);
  return exit_code_of(status);
}
#else
namespace {

std::wstring widen(const std::string& text) {
  if (text.empty()) return {};
  // The first call only counts the wide characters. With the length given, no terminator is
  // counted or written.
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

HANDLE inheritable_temp(const fs::path& name) {
  // TRUE makes the handle inheritable; the child could not use it as its stdout or stderr
  // otherwise.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
}

}  // namespace

RunResult run(const std::string& program, const std::vector<std::string>& args,
              const std::vector<std::string>& env, const std::string& cwd) {
  TempDir scratch;
  const fs::path out_name = scratch.path() / "out";
  const fs::path err_name = scratch.path() / "err";
  HANDLE out = inheritable_temp(out_name);
  HANDLE err = inheritable_temp(err_name);
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE in =
      CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE)
    throw std::runtime_error("cannot make output files");

  std::wstring command = win32::quoted_argument(widen(program));
  for (const std::string& a : args) command += L" " + win32::quoted_argument(widen(a));
  // The extra variables first, then the current environment without the
  // names that they set.
  std::wstring block;
  std::vector<std::wstring> names;
  for (const std::string& e : env) {
    const std::wstring entry = widen(e);
    names.push_back(entry.substr(0, entry.find(L'=') + 1));
    block.append(entry).push_back(L'\0');
  }
  if (wchar_t* current = GetEnvironmentStringsW()) {
    // The environment is a run of null-terminated strings closed by an empty one, so each step
    // skips a string and its null.
    for (const wchar_t* at = current; *at != L'\0'; at += std::wcslen(at) + 1) {
      bool replaced = false;
      // Windows ignores case in variable names, so an extra Path= also replaces PATH=.
      for (const std::wstring& name : names)
        replaced = replaced || _wcsnicmp(at, name.c_str(), name.size()) == 0;
      if (!replaced) block.append(at).push_back(L'\0');
    }
    FreeEnvironmentStringsW(current);
  }
  block.push_back(L'\0');

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  const std::wstring dir = widen(cwd);
  const BOOL started =
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                     block.data(), cwd.empty() ? nullptr : dir.c_str(), &si, &pi);
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  if (!started) throw std::runtime_error("cannot start " + program);
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  RunResult result;
  result.exit_code = static_cast<int>(code);
  result.out = read_bytes(out_name);
  result.err = read_bytes(err_name);
  return result;
}
#endif

}  // namespace starcz::test
