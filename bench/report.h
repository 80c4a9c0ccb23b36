// The benchmark's tables: medians of the rounds, ratios against the floors
// and the peers, and whether each goal is met.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sequences.h"

namespace starcz::bench {

// Every round of one location: ours, the floors and both peers, side by side,
// and the baseline build where one is given. A round's floor holds the floors
// through the package's folder (unpack, rebuild, emptying) and the straight
// floor (archive, then patch and whole).
struct Rounds {
  std::vector<Stages> ours, floor, durable, plain, baseline;
  std::vector<double> peaks_kib, baseline_peaks_kib;
};

// A location's goals; 0 is none. The archive stages together and the patch
// against their floors, the whole install against the durable peer.
struct Goals {
  double archive = 0;
  double patch = 0;
  double whole = 0;
};

double median(std::vector<double> values);
// "<= 0.7 met" or "<= 0.7 MISSED"; blank when there is no goal.
std::string goal(double value, double limit);

// Prints the location's table, and the baseline's beside ours where it ran;
// returns false when one of our goals is missed (the baseline has none).
bool print_location(const std::string& title, const Rounds& rounds, const Goals& goals);

// One size of the scaling rows: ours and the floors on a smaller or larger case.
struct ScalePoint {
  std::size_t entries = 0;
  int patches = 0;
  double megabytes = 0;  // the archive's entries
  Rounds rounds;
};

// Prints the time per entry, per megabyte and per patch of each size.
void print_scaling(const std::string& title, const std::vector<ScalePoint>& by_entries,
                   const std::vector<ScalePoint>& by_patches);

// One size of the Windows build's scaling rows under Wine.
struct WineScalePoint {
  std::size_t entries = 0;
  double megabytes = 0;
  std::vector<Stages> rounds;
};
void print_wine_scaling(const std::vector<WineScalePoint>& points);

// Prints the Wine comparison; returns false when its goal is missed.
bool print_wine(const std::vector<Stages>& ours, const std::vector<double>& xcopy);

// Prints the median and the largest peak memory of the rounds (and the
// baseline's, where it ran); returns false when our median is above the goal.
bool print_peak_memory(const std::vector<double>& peaks_kib, const std::vector<double>& baseline_peaks_kib);

}  // namespace starcz::bench
