// Printing the benchmark's figures (see report.h).
#include "report.h"

#include <algorithm>
#include <cstdio>

namespace starcz::bench {
namespace {

using Field = double Stages::*;

// The largest allowed ratio of the whole install to xcopy in the same round: 250 ms against 1000
// ms just meets it.
constexpr double kWineGoal = 0.25;
constexpr double kMemoryGoal = 3.2;  // MiB

// The pointer to member picks which stage is collected, so one function serves all the columns.
// The values stay in round order.
std::vector<double> field(const std::vector<Stages>& rounds, Field f) {
  std::vector<double> values;
  for (const Stages& s : rounds) values.push_back(s.*f);
  return values;
}

// The median of the per-round ratios: each round's floor and peers ran beside it.
double ratio(const std::vector<Stages>& ours, const std::vector<Stages>& other, Field f) {
  // Rounds are paired by index, and rounds beyond the shorter list are left out. With ours 10, 30,
  // 20 and the other 10, 10, 20 the ratios are 1, 3, 1 and the result is 1, where dividing the two
  // medians would give 2. If either list is empty the result is 0.
  std::vector<double> ratios;
  for (std::size_t i = 0; i < ours.size() && i < other.size(); ++i)
    ratios.push_back(ours[i].*f / other[i].*f);
  return median(ratios);
}

double at_median(const std::vector<Stages>& rounds, Field f) {
  return median(field(rounds, f));
}

}  // namespace

// A limit of 0 or less means that no goal is set and gives an empty cell. A value equal to the
// limit counts as met. The test uses the unrounded value, so 1.204 against 1.2 is MISSED although
// the table shows 1.20.
std::string goal(double value, double limit) {
  if (limit <= 0) return "";
  char text[32];
  std::snprintf(text, sizeof text, "<= %.2g %s", limit, value <= limit ? "met" : "MISSED");
  return text;
}

// Takes a copy, so sorting does not disturb the caller's round order, on which ratio() depends for
// its pairs. An even count gives the mean of the middle two, so 4, 1, 3, 2 gives 2.5. An empty
// list gives 0, which lets tables print a column that has no rounds.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Prints one table for a location and returns whether all its goals were met. The result depends
// on the floor and durable ratios only; the plain peer and the baseline are there for comparison.
bool print_location(const std::string& title, const Rounds& r, const Goals& goals) {
  struct Row {
    const char* name;
    Field field;
    double floor_goal;
    double durable_goal;
  };
  // A 0 stands for no goal. The archive stages and the patch are held to the floor, the whole
  // install to the durable peer, and the single archive stages are shown without a goal.
  const Row rows[] = {
      {"unpack", &Stages::unpack, 0, 0},         {"rebuild", &Stages::rebuild, 0, 0},
      {"emptying", &Stages::emptying, 0, 0},     {"archive stages", &Stages::archive, goals.archive, 0},
      {"patch", &Stages::patch, goals.patch, 0}, {"whole install", &Stages::whole, 0, goals.whole},
  };
  bool met = true;
  std::printf("%s\n", title.c_str());
  std::printf("%-14s %11s  %9s %5s %-13s  %12s %5s %-14s  %10s %5s\n", "stage", "star-cz-cli", "floor",
              "ratio", "goal", "durable peer", "ratio", "goal", "plain peer", "ratio");
  for (const Row& row : rows) {
    const double floor_ratio = ratio(r.ours, r.floor, row.field);
    const double durable_ratio = ratio(r.ours, r.durable, row.field);
    const std::string floor_goal = goal(floor_ratio, row.floor_goal);
    const std::string durable_goal = goal(durable_ratio, row.durable_goal);
    // Applies the same rule as goal(), with a limit of 0 passing by itself, so the returned result
    // agrees with the words printed. One miss keeps met false, but the remaining rows are still
    // printed.
    met = met && (row.floor_goal <= 0 || floor_ratio <= row.floor_goal) &&
          (row.durable_goal <= 0 || durable_ratio <= row.durable_goal);
    std::printf("%-14s %8.1f ms  %6.1f ms %5.2f %-13s  %9.1f ms %5.2f %-14s  %7.1f ms %5.2f\n", row.name,
                at_median(r.ours, row.field), at_median(r.floor, row.field), floor_ratio, floor_goal.c_str(),
                at_median(r.durable, row.field), durable_ratio, durable_goal.c_str(),
                at_median(r.plain, row.field), ratio(r.ours, r.plain, row.field));
  }
  std::printf(
      "(floors: unpack, rebuild and emptying through the package's data folder, bench/floor/unpack,\n"
      " rebuild, emptying; the archive stages together straight from the old archive, bench/floor/straight;\n"
      " the whole install's floor is the straight floor and bench/floor/patch)\n\n");
  // The verdict is complete here: the baseline table below cannot change it.
  if (r.baseline.empty()) return met;

  std::printf("the baseline build beside star-cz-cli, in the same rounds (ratio: ours / the baseline's)\n");
  std::printf("%-14s %11s  %11s %5s  %14s  %16s\n", "stage", "baseline", "star-cz-cli", "ratio",
              "baseline/floor", "baseline/durable");
  // In the ratio column a value below 1 means ours is faster than the baseline. The last two
  // columns set the baseline against the floor and the durable peer, to be read beside the same
  // ratios of ours in the first table.
  for (const Row& row : rows) {
    std::printf("%-14s %8.1f ms  %8.1f ms %5.2f  %14.2f  %16.2f\n", row.name,
                at_median(r.baseline, row.field), at_median(r.ours, row.field),
                ratio(r.ours, r.baseline, row.field), ratio(r.baseline, r.floor, row.field),
                ratio(r.baseline, r.durable, row.field));
  }
  std::printf("\n");
  return met;
}

// Divides the median times by the size of the work. A stage whose cost grows in step with its work
// shows about the same figure on each row; a figure that rises down the table means the cost grows
// faster than the work.
void print_scaling(const std::string& title, const std::vector<ScalePoint>& by_entries,
                   const std::vector<ScalePoint>& by_patches) {
  std::printf("%s\n", title.c_str());
  std::printf("%8s %6s  %-20s  %-20s  %-20s  %-20s\n", "entries", "MB", "unpack us/entry",
              "emptying us/entry", "rebuild ms/MB", "archive ms/MB");
  std::printf("%8s %6s  %-20s  %-20s  %-20s  %-20s\n", "", "", "ours   floor", "ours   floor", "ours   floor",
              "ours   straight");
  for (const ScalePoint& p : by_entries) {
    // The unit is the amount of work the median is divided by: thousands of entries for the unpack
    // and emptying columns, megabytes for the rebuild and archive columns.
    const auto per = [&](const std::vector<Stages>& s, Field f, double unit) {
      return at_median(s, f) / unit;
    };
    // For example, 1242 entries unpacked in 24.84 ms give 24.84 / 1.242, or 20 us for each entry.
    const double n = static_cast<double>(p.entries) / 1000;  // ms per 1000 entries is us per entry
    std::printf("%8zu %6.1f  %6.1f %6.1f        %6.1f %6.1f        %6.2f %6.2f        %6.2f %6.2f\n",
                p.entries, p.megabytes, per(p.rounds.ours, &Stages::unpack, n),
                per(p.rounds.floor, &Stages::unpack, n), per(p.rounds.ours, &Stages::emptying, n),
                per(p.rounds.floor, &Stages::emptying, n), per(p.rounds.ours, &Stages::rebuild, p.megabytes),
                per(p.rounds.floor, &Stages::rebuild, p.megabytes),
                per(p.rounds.ours, &Stages::archive, p.megabytes),
                per(p.rounds.floor, &Stages::archive, p.megabytes));
  }
  std::printf("%8s  %-20s\n", "patches", "patch us/patch");
  std::printf("%8s  %-20s\n", "", "ours   floor");
  for (const ScalePoint& p : by_patches) {
    // The same conversion for patches: 500 patches in 2 ms give 2 / 0.5, or 4 us for each patch.
    const double n = p.patches / 1000.0;
    std::printf("%8d  %6.2f %6.2f\n", p.patches, at_median(p.rounds.ours, &Stages::patch) / n,
                at_median(p.rounds.floor, &Stages::patch) / n);
  }
  std::printf("\n");
}

void print_wine_scaling(const std::vector<WineScalePoint>& points) {
  // The number of rounds is taken from the first point and printed for the whole table, so it fits
  // only if the points were run equally often. Without points front() must not be called, hence
  // the 0.
  std::printf("how the Windows build scales under Wine, on the disk, medians of %zu rounds\n",
              points.empty() ? std::size_t{0} : points.front().rounds.size());
  std::printf("%8s %6s  %16s  %18s  %14s\n", "entries", "MB", "unpack ms/entry", "emptying ms/entry",
              "rebuild ms/MB");
  for (const WineScalePoint& p : points) {
    // Not divided by 1000 as in print_scaling(), because these columns are in milliseconds for
    // each entry: 100 entries in 250 ms print 2.50.
    const double n = static_cast<double>(p.entries);
    std::printf("%8zu %6.1f  %16.2f  %18.2f  %14.1f\n", p.entries, p.megabytes,
                at_median(p.rounds, &Stages::unpack) / n, at_median(p.rounds, &Stages::emptying) / n,
                at_median(p.rounds, &Stages::rebuild) / p.megabytes);
  }
  std::printf("\n");
}

// Compares whole installs with xcopy round by round, as ratio() does, but against plain times
// instead of Stages. The value returned tells the caller whether the goal was met.
bool print_wine(const std::vector<Stages>& ours, const std::vector<double>& xcopy) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < ours.size() && i < xcopy.size(); ++i)
    ratios.push_back(ours[i].whole / xcopy[i]);
  // This is the median of the paired ratios, so it need not equal the quotient of the two medians
  // printed beside it.
  const double r = median(ratios);
  std::printf("under Wine, on the disk, medians of %zu rounds\n", ours.size());
  std::printf("%-14s %12s  %13s %6s  %s\n", "", "star-cz-cli", "xcopy /E /I /Q", "ratio", "goal");
  std::printf("%-14s %9.1f ms  %10.1f ms %6.2f  %s\n", "whole install", at_median(ours, &Stages::whole),
              median(xcopy), r, goal(r, kWineGoal).c_str());
  std::printf("(its stages under Wine: unpack %.0f ms, rebuild %.0f ms, emptying %.0f ms, patch %.0f ms)\n\n",
              at_median(ours, &Stages::unpack), at_median(ours, &Stages::rebuild),
              at_median(ours, &Stages::emptying), at_median(ours, &Stages::patch));
  return r <= kWineGoal;
}

bool print_peak_memory(const std::vector<double>& peaks_kib, const std::vector<double>& baseline_peaks_kib) {
  // The peaks come in KiB and the result is in MiB. An empty list is caught first, since
  // max_element would return the end iterator, which must not be read.
  const auto largest = [](const std::vector<double>& peaks) {
    return peaks.empty() ? 0 : *std::max_element(peaks.begin(), peaks.end()) / 1024;
  };
  // Only the median is held to the goal; the largest peak is printed but does not count. A median
  // of 3200 KiB is 3.125 MiB and meets the 3.2 MiB limit, even if one round went above it.
  const double mib = median(peaks_kib) / 1024;
  std::printf(
      "peak memory of star-cz-cli: %.2f MiB (%s; the median of its ru_maxrss in all rounds; the largest %.2f "
      "MiB)\n",
      mib, goal(mib, kMemoryGoal).c_str(), largest(peaks_kib));
  // The baseline's line appears only when such peaks were measured, and it has no part in the
  // result.
  if (!baseline_peaks_kib.empty()) {
    std::printf("peak memory of the baseline: %.2f MiB (the largest %.2f MiB)\n",
                median(baseline_peaks_kib) / 1024, largest(baseline_peaks_kib));
  }
  return mib <= kMemoryGoal;
}

}  // namespace starcz::bench
