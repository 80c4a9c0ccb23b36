// Spawning and timing child programs (see process.h).
#include "process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

// Starts programs with posix_spawnp and times them on the steady clock until they have been
// reaped. time_command discards the output, while run_with_status_lines reads it through a pipe
// and stamps each finished line, which line_time later finds by its exact text. Both share spawn
// and wait_ok, so a program that cannot start, dies by a signal or exits non-zero ends in an
// exception.
extern char** environ;

namespace starcz::bench {
namespace {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// stdin from /dev/null; stdout to out_fd when given, else to /dev/null.
pid_t spawn(const std::vector<std::string>& args, const std::string& cwd, int out_fd, int close_fd) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (out_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    posix_spawn_file_actions_addclose(&actions, close_fd);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  // The child changes folder before the program is executed, so relative arguments resolve against
  // cwd.
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
  return pid;
}

void wait_ok(pid_t pid, const std::string& name) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(name + " failed");
  }
}

}  // namespace

double time_command(const std::vector<std::string>& args, const std::string& cwd) {
  const Clock::time_point start = Clock::now();
  wait_ok(spawn(args, cwd, -1, -1), args[0]);
  return ms_between(start, Clock::now());
}

StatusRun run_with_status_lines(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  StatusRun run;
  const Clock::time_point start = Clock::now();
  pid_t pid;
  try {
    pid = spawn(args, "", fds[1], fds[0]);
  } catch (...) {
    close(fds[0]);
    close(fds[1]);
    throw;
  }
  // The read below sees the end only once no write end is open, so keeping this one would make the
  // loop wait forever.
  close(fds[1]);
  std::string line;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
    // One stamp serves the whole chunk: lines that arrive together share a time, and a line split
    // over two reads gets the time of its newline.
    const double now = ms_between(start, Clock::now());
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] == '\r') continue;  // Wine's console ends lines with CR LF
      if (buffer[i] != '\n') {
        line += buffer[i];
        continue;
      }
      run.lines.emplace_back(line, now);
      line.clear();
    }
  }
  close(fds[0]);
  // Waiting only after the pipe is drained keeps a program with much output from blocking on a
  // full pipe.
  wait_ok(pid, args[0]);
  run.total_ms = ms_between(start, Clock::now());
  return run;
}

double line_time(const StatusRun& run, const std::string& line) {
  for (const auto& [text, at] : run.lines) {
    if (text == line) return at;
  }
  throw std::runtime_error("no status line \"" + line + "\"");
}

}  // namespace starcz::bench
