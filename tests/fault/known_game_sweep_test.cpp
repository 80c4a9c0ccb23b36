// The install and the restore of a package that lists its game versions,
// in memory, with every file operation failing in turn and with the power
// cut before every operation (in a few seeded ways): the game is always
// whole (star.dat the original or the translated one, each patched byte of
// star.exe old or new), and the next run finishes what was begun. After an
// install, a restore brings the original back byte for byte; after a
// restore, the game is the original.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "files/errors.h"
#include "game/look.h"
#include "support/known_game_fixture.h"
#include "synthetic/archive_fixture.h"
#include "test_layers/fault.h"
#include "test_layers/memory_files.h"
#include "test_layers/power_cut_files.h"

namespace starcz::test {
namespace {

constexpr int kOutcomesPerCut = 3;
// The install's operations are split between shards that CTest runs side by
// side; the restore's few make one more.
constexpr int kInstallShards = 8;

struct Sweep {
  bool restore;
  int shard;
  bool takes(long n) const { return restore || (n - 1) % kInstallShards == shard; }
};
void PrintTo(const Sweep& s, std::ostream* os) {
  *os << (s.restore ? "the restore" : "install shard " + std::to_string(s.shard));
}
constexpr std::uint32_t kSeed = 2027;

// "" when the game is one of the states a run may leave, else what is wrong.
std::string whole(files::MemoryFileSystem& fs) {
  const KnownGameVersions& v = known_game_versions();
  const std::string dat_path = std::string(kKnownGame) + "data/star.dat";
  const std::string exe_path = std::string(kKnownGame) + "star.exe";
  if (!fs.file_exists(dat_path)) return "no star.dat";
  const std::string dat = fs.content(dat_path);
  if (dat != v.original_game.at("data/star.dat") && dat != v.installed_game.at("data/star.dat")) {
    return "star.dat neither old nor new";
  }
  if (!fs.file_exists(exe_path)) return "no star.exe";
  const std::string exe = fs.content(exe_path);
  const std::vector<Patch> patches = read_patches(fs, "/pkg/alone/star.txt");
  if (exe != v.installed_game.at("star.exe") &&
      without_patches(exe, patches) != v.original_game.at("star.exe")) {
    return "star.exe has bytes neither old nor patched";
  }
  return "";
}

// After a restore was stopped, the next restore finishes it: "" or what went wrong.
std::string finish_restore(files::MemoryFileSystem& fs) {
  const KnownRun restore = run_known(fs, true);
  if (restore.code != 0) return "the restore after it ended with \"" + restore.text + "\"";
  if (const std::string d = differences(snapshot(fs, kKnownGame), known_game_versions().original_game);
      !d.empty()) {
    return "the restore after it left" + d;
  }
  if (fs.open_files() != 0) return "files left open";
  return "";
}

// After whatever happened, the next install completes and a restore after it
// gives the original back: "" or what went wrong.
std::string finish_and_restore(files::MemoryFileSystem& fs) {
  const KnownRun install = run_known(fs, false);
  if (install.code != 0) return "the install after it ended with \"" + install.text + "\"";
  if (install.result != InstallResult::Completed && install.result != InstallResult::AlreadyInstalled) {
    return "the install after it did not install";
  }
  if (const std::string d = differences(game_files(fs), known_game_versions().installed_game); !d.empty()) {
    return "the install after it left" + d;
  }
  return finish_restore(fs);
}

// The game as the install left it, with what it kept: the restore's start.
void install_first(files::MemoryFileSystem& fs) {
  lay_out_known_game(fs);
  const KnownRun o = run_known(fs, false);
  ASSERT_EQ(o.code, 0) << o.text;
}

long operations_of(bool restore) {
  const SlotStateGuard slots;
  files::MemoryFileSystem fs;
  if (restore) {
    install_first(fs);
  } else {
    lay_out_known_game(fs);
  }
  files::FaultyFileSystem counter(fs);
  const KnownRun o = run_known(counter, restore);
  EXPECT_EQ(o.code, 0) << o.text;
  return counter.operations();
}

class KnownGameSweep : public ::testing::TestWithParam<Sweep> {};

TEST_P(KnownGameSweep, EveryOperationFailingLeavesTheGameWholeAndTheNextRunFinishes) {
  const bool restore = GetParam().restore;
  const long operations = operations_of(restore);
  std::vector<std::string> failures;
  for (const int code : {kAccessDenied, kDiskFull}) {
    for (long n = 1; n <= operations && failures.size() < 5; ++n) {
      if (!GetParam().takes(n)) continue;
      const SlotStateGuard slots;
      files::MemoryFileSystem fs;
      if (restore) {
        install_first(fs);
      } else {
        lay_out_known_game(fs);
      }
      files::FaultyFileSystem faulty(fs);
      faulty.arm(n, code);
      run_known(faulty, restore);
      std::string wrong = whole(fs);
      if (wrong.empty()) wrong = restore ? finish_restore(fs) : finish_and_restore(fs);
      if (!wrong.empty()) failures.push_back("operation " + std::to_string(n) + " failing: " + wrong);
    }
  }
  for (const std::string& f : failures) ADD_FAILURE() << f;
  std::printf("%s: each of %ld operations failed in turn\n", restore ? "restore" : "install", operations);
}

TEST_P(KnownGameSweep, ACutBeforeAnyOperationLeavesTheGameWholeAndTheNextRunFinishes) {
  const bool restore = GetParam().restore;
  const SlotStateGuard slots;
  files::MemoryFileSystem live;
  if (restore) {
    install_first(live);
  } else {
    lay_out_known_game(live);
  }
  PowerCutFileSystem disk(live);
  files::FaultyFileSystem counter(disk);
  std::vector<std::string> failures;
  long cuts = 0;
  const auto cut_here = [&](long n) {
    if (failures.size() >= 5 || !GetParam().takes(n)) return;
    ++cuts;
    for (int k = 0; k < kOutcomesPerCut; ++k) {
      std::mt19937 rng(kSeed + static_cast<std::uint32_t>(n * kOutcomesPerCut + k));
      const PowerCutFileSystem::Outcome outcome = disk.random_outcome(rng);
      const std::unique_ptr<files::MemoryFileSystem> after = disk.cut(outcome);
      const typ1 entry = CurrentEntry;
      const bool seen = FullOffsetSeen;
      std::string wrong = whole(*after);
      if (wrong.empty()) wrong = restore ? finish_restore(*after) : finish_and_restore(*after);
      CurrentEntry = entry;
      FullOffsetSeen = seen;
      if (!wrong.empty()) {
        failures.push_back("cut before operation " + std::to_string(n) + " (" + outcome.describe() +
                           "): " + wrong);
      }
    }
  };
  counter.watch([&](long n, char) {
    cut_here(n);
    return 0;
  });
  const KnownRun o = run_known(counter, restore);
  counter.watch(nullptr);
  ASSERT_EQ(o.code, 0) << o.text;
  cut_here(counter.operations() + 1);
  for (const std::string& f : failures) ADD_FAILURE() << f;
  std::printf("%s: %ld cut points, %d outcomes each\n", restore ? "restore" : "install", cuts,
              kOutcomesPerCut);
}

std::vector<Sweep> sweeps() {
  std::vector<Sweep> all;
  for (int shard = 0; shard < kInstallShards; ++shard) all.push_back({false, shard});
  all.push_back({true, 0});
  return all;
}

INSTANTIATE_TEST_SUITE_P(Shards, KnownGameSweep, ::testing::ValuesIn(sweeps()),
                         [](const ::testing::TestParamInfo<Sweep>& p) {
                           return p.param.restore ? std::string("Restore")
                                                  : "Install" + std::to_string(p.param.shard);
                         });

}  // namespace
}  // namespace starcz::test
