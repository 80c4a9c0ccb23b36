// Printing the benchmark's figures (see report.h).
#include "report.h"

#include <algorithm>
#include <cstdio>

namespace starcz::bench {
namespace {

using Field = double Stages::*;

std::vector<double> field(const std::vector<Stages>& rounds, Field f) {
  std::vector<double> values;
  for (const Stages& s : rounds) values.push_back(s.*f);
  return values;
}

// The median of the per-round ratios: each round's peers ran beside it.
double ratio(const std::vector<Stages>& ours, const std::vector<Stages>& peer, Field f) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < ours.size() && i < peer.size(); ++i) ratios.push_back(ours[i].*f / peer[i].*f);
  return median(ratios);
}

}  // namespace

std::string goal(double value, double limit) {
  if (limit <= 0) return "";
  char text[32];
  std::snprintf(text, sizeof text, "<= %.1f %s", limit, value <= limit ? "met" : "MISSED");
  return text;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool print_location(const std::string& title, const Rounds& r) {
  struct Row {
    const char* name;
    Field field;
    double durable_goal;
    double plain_goal;
  };
  const Row rows[] = {{"unpack", &Stages::unpack, 1.0, 0},
                      {"rebuild", &Stages::rebuild, 1.0, 0},
                      {"emptying", &Stages::emptying, 1.0, 0},
                      {"patch", &Stages::patch, 1.0, 0},
                      {"whole install", &Stages::whole, 0.7, 1.0}};
  bool met = true;
  std::printf("%s\n", title.c_str());
  std::printf("%-14s %12s  %13s %6s  %-13s  %11s %6s  %s\n", "stage", "star-cz-cli", "durable peer", "ratio",
              "goal", "plain peer", "ratio", "goal");
  for (const Row& row : rows) {
    const double durable_ratio = ratio(r.ours, r.durable, row.field);
    const double plain_ratio = ratio(r.ours, r.plain, row.field);
    const std::string durable_goal = goal(durable_ratio, row.durable_goal);
    const std::string plain_goal = goal(plain_ratio, row.plain_goal);
    met = met && durable_ratio <= row.durable_goal && (row.plain_goal <= 0 || plain_ratio <= row.plain_goal);
    std::printf("%-14s %9.1f ms  %10.1f ms %6.2f  %-13s  %8.1f ms %6.2f  %s\n", row.name,
                median(field(r.ours, row.field)), median(field(r.durable, row.field)), durable_ratio,
                durable_goal.c_str(), median(field(r.plain, row.field)), plain_ratio, plain_goal.c_str());
  }
  std::vector<double> floor_ratios;
  for (std::size_t i = 0; i < r.ours.size() && i < r.rebuild_floor.size(); ++i) {
    floor_ratios.push_back(r.ours[i].rebuild / r.rebuild_floor[i]);
  }
  std::printf(
      "rebuild's floor (cp of the finished archive, fsync, rename over the old file, fsync of the\n"
      "  folder): %.1f ms; the rebuild takes %.2f of it\n\n",
      median(r.rebuild_floor), median(floor_ratios));
  return met;
}

bool print_wine(const std::vector<Stages>& ours, const std::vector<double>& xcopy) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < ours.size() && i < xcopy.size(); ++i)
    ratios.push_back(ours[i].whole / xcopy[i]);
  const double r = median(ratios);
  std::printf("under Wine, on the disk, medians of %zu rounds\n", ours.size());
  std::printf("%-14s %12s  %13s %6s  %s\n", "", "star-cz-cli", "xcopy /E /I /Q", "ratio", "goal");
  std::printf("%-14s %9.1f ms  %10.1f ms %6.2f  %s\n", "whole install", median(field(ours, &Stages::whole)),
              median(xcopy), r, goal(r, 0.8).c_str());
  std::printf("(its stages under Wine: unpack %.0f ms, rebuild %.0f ms, emptying %.0f ms, patch %.0f ms)\n\n",
              median(field(ours, &Stages::unpack)), median(field(ours, &Stages::rebuild)),
              median(field(ours, &Stages::emptying)), median(field(ours, &Stages::patch)));
  return r <= 0.8;
}

bool print_peak_memory(long peak_kib) {
  const double mib = static_cast<double>(peak_kib) / 1024;
  std::printf("peak memory of star-cz-cli: %.2f MiB (%s; its ru_maxrss, the largest of all rounds)\n", mib,
              goal(mib, 4.0).c_str());
  return mib <= 4.0;
}

}  // namespace starcz::bench
