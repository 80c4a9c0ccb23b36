// The benchmark's table: medians of the rounds, ratios against the peers
// and whether each goal is met.
#pragma once

#include <string>
#include <vector>

#include "sequences.h"

namespace starcz::bench {

// Every round of one location: ours and both peers, side by side.
struct Rounds {
  std::vector<Stages> ours, durable, plain;
  std::vector<double> rebuild_floor;
};

double median(std::vector<double> values);
// "<= 0.7 met" or "<= 0.7 MISSED"; blank when there is no goal.
std::string goal(double value, double limit);

// Prints the location's table; returns false when a goal is missed.
bool print_location(const std::string& title, const Rounds& rounds);

// Prints the Wine comparison; returns false when its goal is missed.
bool print_wine(const std::vector<Stages>& ours, const std::vector<double>& xcopy);

// Prints the peak memory; returns false above the goal.
bool print_peak_memory(long peak_kib);

}  // namespace starcz::bench
