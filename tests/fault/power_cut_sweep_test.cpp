// The power-cut sweep of the full-size install, in memory: the maximum case
// with a saved game and a file of the player's beside the translations, on a
// simulated disk that loses what was not flushed. Each shard runs the install
// once; at each of its operations (and after the last) it cuts the power in
// a few seeded ways, checks the disk that comes back (the archive is the old
// one or the complete new one, each byte of star.exe old or patched), runs
// the install again on it, and checks that it completed and left exactly
// what a clean install leaves: no file of the player's lost or changed,
// nothing of the runs' left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "archive/slots.h"
#include "full_size.h"
#include "support/memory_install.h"
#include "test_layers/fault.h"
#include "test_layers/memory_files.h"
#include "test_layers/power_cut_files.h"

namespace starcz::test {
namespace {

constexpr int kShards = 16;
constexpr int kOutcomesPerCut = 2;
constexpr std::uint32_t kSeed = 2024;

struct Clean {
  MemoryInstall install;
  std::vector<ExeChange> exe_changes;
  std::string new_archive;
  std::string once_exe;                             // star.exe after a clean install
  std::string twice_exe;                            // and after a second one on top
  std::map<std::string, std::string> files;         // below "/" after a clean install, star.exe aside
  std::map<std::string, std::string> package_data;  // the package's data/ as shipped
  long operations = 0;
};

MemoryInstall players_install() {
  MemoryInstall m = full_size_install();
  m.game_files.push_back({"data/SAVE1.GAM", "a saved game"});
  m.translated.push_back({"NOTES.TXT", "the player's own notes"});
  return m;
}

std::map<std::string, std::string> files_of(files::MemoryFileSystem& fs, const std::string& under = "/") {
  std::map<std::string, std::string> out;
  for (const std::string& path : fs.all_files(under)) {
    if (under + path != kExePath) out[path] = fs.content(under + path);
  }
  return out;
}

const std::string kPackageData = std::string(kMemoryPackageDir) + "data/";

const Clean& clean() {
  static const Clean c = [] {
    Clean c;
    c.install = players_install();
    c.exe_changes = exe_changes(c.install.exe, c.install.patch_list);
    files::MemoryFileSystem memory;
    c.install.write(memory);
    c.package_data = files_of(memory, kPackageData);
    files::FaultyFileSystem counter(memory);
    for (int run = 0; run < 2; ++run) {
      const RunOutcome o = run_memory_install(counter);
      if (o.ending != RunOutcome::Ending::Completed) throw std::runtime_error("clean run: " + o.text);
      if (run == 0) {
        c.operations = counter.operations();
        c.new_archive = memory.content(kArchivePath);
        c.once_exe = memory.content(kExePath);
        c.files = files_of(memory);
      }
    }
    c.twice_exe = memory.content(kExePath);
    return c;
  }();
  return c;
}

// What the cut left: "" when the game is whole and the package's data/ as
// shipped, else what is not.
std::string check_cut(const Clean& c, files::MemoryFileSystem& disk) {
  if (files_of(disk, kPackageData) != c.package_data) return "the package's data/ changed";
  if (!disk.file_exists(kArchivePath)) return "no star.dat";
  const std::string_view archive = disk.view(kArchivePath);
  if (archive != c.install.archive && archive != c.new_archive) {
    return "star.dat of " + std::to_string(archive.size()) + " bytes, neither old nor new";
  }
  if (!disk.file_exists(kExePath)) return "no star.exe";
  const std::string_view exe = disk.view(kExePath);
  return exe == c.install.exe || exe == c.once_exe ? "" : stray_exe(c.install.exe, c.exe_changes, exe);
}

// What the second run left: "" when it is a clean install's, else what is not.
std::string check_rerun(const Clean& c, files::MemoryFileSystem& disk, const RunOutcome& o) {
  if (o.ending != RunOutcome::Ending::Completed) {
    return "the run after it ended with " + std::to_string(o.code) + " \"" + o.text + "\"";
  }
  if (disk.open_files() != 0) return std::to_string(disk.open_files()) + " files left open";
  std::vector<std::string> paths = disk.all_files("/");
  std::erase(paths, kExePath.substr(1));
  for (const std::string& path : paths) {
    const auto expected = c.files.find(path);
    if (expected == c.files.end()) return path + " left behind";
    if (disk.view("/" + path) != expected->second) {
      return path + " of " + std::to_string(disk.view("/" + path).size()) + " bytes, not " +
             std::to_string(expected->second.size());
    }
  }
  if (paths.size() != c.files.size()) {
    for (const auto& [path, content] : c.files) {
      if (!disk.file_exists("/" + path)) return path + " missing";
    }
  }
  const std::string_view exe = disk.view(kExePath);
  if (exe == c.once_exe || exe == c.twice_exe) return "";
  if (exe.size() != c.once_exe.size()) return "star.exe of " + std::to_string(exe.size()) + " bytes";
  for (std::size_t at = 0; at < exe.size(); ++at) {
    if (exe[at] != c.once_exe[at] && exe[at] != c.twice_exe[at]) return "star.exe byte " + std::to_string(at);
  }
  return "";
}

// The point where a run's state settles: its lock taken and the archive
// open, it has made the temporary archive (the empty probe before it reads
// the directory's entries, or the rebuild's, emptied just now; the only file
// open besides the archive). What it does from there depends on the files
// alone, and not on what the temporary archive held: it is emptied before it
// is written. The key of that state.
std::optional<std::size_t> settled_state(files::MemoryFileSystem& disk) {
  const std::string temporary = std::string(kMemoryGameDir) + "data/star.dat.tmp";
  if (disk.open_files() != 2 || !disk.file_exists(temporary) || !disk.view(temporary).empty()) {
    return std::nullopt;
  }
  std::size_t key = 0;
  const auto mix = [&](std::size_t h) { key ^= h + 0x9e3779b97f4a7c15 + (key << 6) + (key >> 2); };
  for (const std::string& path : disk.all_files("/")) {
    mix(std::hash<std::string>()(path));
    if (path.ends_with(".tmp")) continue;
    mix(std::hash<std::string_view>()(disk.view("/" + path)));
  }
  return key;
}

constexpr int kSettled = 0x5e771ed;  // the code that ends a run whose state settled as one seen before

// Cuts the power now in the given way, then runs the install again on what
// came back; the first run's state of the slots is kept for it to go on.
// A run that settles in a state from which one ran well before is ended
// there: from then on it would go as that one did.
std::string cut_and_run_again(const Clean& c, const PowerCutFileSystem& disk,
                              const PowerCutFileSystem::Outcome& outcome, std::set<std::size_t>& settled_well,
                              long& whole_runs) {
  const std::unique_ptr<files::MemoryFileSystem> after = disk.cut(outcome);
  if (std::string wrong = check_cut(c, *after); !wrong.empty()) return "after the cut: " + wrong;
  const typ1 entry = CurrentEntry;
  const bool seen = FullOffsetSeen;
  files::FaultyFileSystem counter(*after);
  std::optional<std::size_t> settled;
  counter.watch([&](long, char) {
    if (settled) return 0;
    settled = settled_state(*after);
    return settled && settled_well.count(*settled) != 0 ? kSettled : 0;
  });
  const RunOutcome o = run_memory_install(counter);
  CurrentEntry = entry;
  FullOffsetSeen = seen;
  if (o.code == kSettled) return "";
  ++whole_runs;
  std::string wrong = check_rerun(c, *after, o);
  if (!settled) return wrong.empty() ? "the run after it never settled" : wrong;
  if (wrong.empty()) settled_well.insert(*settled);
  return wrong;
}

class PowerCutSweep : public ::testing::TestWithParam<int> {};

TEST_P(PowerCutSweep, ACutAtAnyOperationLeavesTheGameWholeAndTheNextRunFinishesIt) {
  const Clean& c = clean();
  const int shard = GetParam();
  files::MemoryFileSystem live;
  c.install.write(live);
  PowerCutFileSystem disk(live);
  files::FaultyFileSystem counter(disk);
  long cuts = 0;
  long outcomes = 0;
  long whole_runs = 0;
  std::set<std::size_t> settled_well;
  std::vector<std::string> failures;
  const auto cut_at = [&](long n) {
    if ((n - 1) % kShards != shard || failures.size() >= 5) return;
    ++cuts;
    for (int k = 0; k < kOutcomesPerCut; ++k) {
      std::mt19937 rng(kSeed + static_cast<std::uint32_t>(n * kOutcomesPerCut + k));
      const PowerCutFileSystem::Outcome outcome = disk.random_outcome(rng);
      ++outcomes;
      const std::string wrong = cut_and_run_again(c, disk, outcome, settled_well, whole_runs);
      if (!wrong.empty()) {
        failures.push_back("cut before operation " + std::to_string(n) + " (" + outcome.describe() + ", of " +
                           std::to_string(disk.pending_names()) + " name changes): " + wrong);
      }
    }
  };
  counter.watch([&](long n, char) {
    cut_at(n);
    return 0;
  });
  const RunOutcome o = run_memory_install(counter);
  counter.watch(nullptr);
  ASSERT_EQ(o.ending, RunOutcome::Ending::Completed) << o.text;
  ASSERT_EQ(counter.operations(), c.operations) << "the swept run counts as the clean one does";
  cut_at(c.operations + 1);  // after the run
  for (const std::string& f : failures) ADD_FAILURE() << f;
  std::printf(
      "shard %d of %d: %ld cut points, %ld outcomes, %ld runs after them to the end, of %ld operations per "
      "install\n",
      shard, kShards, cuts, outcomes, whole_runs, c.operations + 1);
}

INSTANTIATE_TEST_SUITE_P(Shards, PowerCutSweep, ::testing::Range(0, kShards));

}  // namespace
}  // namespace starcz::test
