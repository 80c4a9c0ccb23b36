// Starting the programs the benchmark times: a peer command, or an installer
// whose status lines mark where each stage begins.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace starcz::bench {

// Runs a command to its end (in cwd when given) and returns the milliseconds
// it took; throws when it cannot start or fails.
double time_command(const std::vector<std::string>& args, const std::string& cwd = "");

struct StatusRun {
  // Each line the program printed, with the milliseconds since its start.
  std::vector<std::pair<std::string, double>> lines;
  double total_ms = 0;
};

// Runs a program with its stdout on a pipe and notes when each line arrives;
// throws when it fails.
StatusRun run_with_status_lines(const std::vector<std::string>& args);

// Milliseconds since a status line appeared; throws when it never did.
double line_time(const StatusRun& run, const std::string& line);

}  // namespace starcz::bench
