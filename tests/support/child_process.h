// The one way tests start other processes: run a program to its end and take
// what it printed, watch one line by line and kill it, or run a piece of the
// test in a child of its own.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace starcz::test {

struct RunResult {
  int exit_code = -1;  // -1 when killed by a signal
  std::string out;
  std::string err;
};

// Runs a program with arguments, optional extra environment ("NAME=value")
// and a working folder; waits for it. Its input is empty.
RunResult run(const std::string& program, const std::vector<std::string>& args,
              const std::vector<std::string>& env = {}, const std::string& cwd = {});

#ifndef _WIN32
// A program running beside the test with its stdout on a pipe, read line by
// line; its input is empty. Killed when it goes while still running.
class Child {
 public:
  enum class Stderr { kDropped, kWithStdout };
  Child(const std::string& program, const std::vector<std::string>& args, Stderr err = Stderr::kDropped);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Reads lines until one equals text; false when the output ends first.
  bool wait_for(const std::string& text);
  void signal(int number);
  // SIGSTOP, then waits until it has stopped: false when it ended first
  // (wait() still takes that end). signal(SIGCONT) lets it go on.
  bool stop();
  // Reads the rest of its output and waits for its end: its exit code, or
  // 128 + the number of the signal that ended it, as a shell tells.
  int wait();
  // SIGKILL, then wait().
  int kill();
  // Every whole line read so far, and all that was read.
  const std::vector<std::string>& lines() const { return lines_; }
  const std::string& output() const { return output_; }

 private:
  bool read_line();

  int pid_ = -1;
  int out_ = -1;
  int status_ = -1;
  std::vector<std::string> lines_;
  std::string output_;
};

// Runs body in a forked child (for limits or state the test must not keep)
// and returns its exit code: body's value, -1 when a signal ended it.
int exit_code_in_child(const std::function<int()>& body);
#endif

}  // namespace starcz::test
