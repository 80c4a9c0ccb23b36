// SIGKILL at 50 moments spread over the unpacking, the rebuilding and the
// patching of a large install: the archive is always the old or the complete
// new one, every byte of star.exe its old or its patched value, and a second
// run ends with "Hotovo" and the same result as a run nobody stopped.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "support/test_util.h"
#include "synthetic/archive_fixture.h"
#include "synthetic/random_bytes.h"

namespace starcz::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kUnpacking = "Rozkládám původní soubor...";
constexpr const char* kRebuilding = "Skládám nový soubor...";
constexpr const char* kCleaning = "Uklízím po sobě...";
constexpr const char* kPatching = "Upravuji EXE soubor...";
constexpr const char* kCopying = "Kopíruji další soubory...";
constexpr const char* kDone = "Hotovo";
constexpr int kKillsPerStage[] = {17, 17, 16};  // unpack, rebuild, patch: 50 in all

// The last status line a child printed (the completion message's lines
// begin with blanks).
std::string last_status(const Child& child) {
  for (auto line = child.lines().rbegin(); line != child.lines().rend(); ++line) {
    if (line->rfind("   ", 0) != 0) return *line;
  }
  return "";
}

class CrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 rng(50);
    // About 6 MiB over 700 entries, a tenth of them translated; the rest of
    // the directory is placeholders.
    ArchiveBuilder builder;
    for (int k = 0; k < 700; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "E%04d.DAT", k);
      builder.entry(name, random_bytes(rng, 2000 + rng() % 14000));
      if (k % 10 == 3) translated_.push_back({name, random_bytes(rng, 1000 + rng() % 16000)});
    }
    old_archive_ = builder.bytes('L', 0);
    // A 2 MiB executable with patches that do not overlap, so that a patched
    // byte has one patched value.
    old_exe_ = random_bytes(rng, 2 * 1024 * 1024);
    for (std::size_t at = 64; at + 40 < old_exe_.size(); at += 400) {
      std::string expected = old_exe_.substr(at, 30);
      if (rng() % 4 == 0) expected[5] ^= 1;  // some match only in part
      for (char& c : expected) {
        if (c == 13 || c == 26) c = '?';  // texts cannot hold these bytes
      }
      std::string replacement = random_bytes(rng, 30);
      for (char& c : replacement) c = static_cast<char>('A' + static_cast<unsigned char>(c) % 26);
      patch_list_ += std::to_string(at + 1) + "\r\n" + replacement + "\r\n" + expected + "\r\n";
    }
    fs::copy_file(STARCZ_CLI_PATH, tmp_.path() / "star-cz-cli");
    make_install(tmp_.path() / "template");

    // The run that nobody stops: its results and the moments of its stages.
    const fs::path ref = fresh("reference");
    const Clock::time_point start = Clock::now();
    Child child((ref / "pkg" / "star-cz-cli").string(), {game_dir(ref)});
    for (const char* stage : {kUnpacking, kRebuilding, kCleaning, kPatching, kCopying, kDone}) {
      ASSERT_TRUE(child.wait_for(stage)) << stage;
      moments_[stage] = Clock::now() - start;
    }
    child.wait();
    new_archive_ = read_bytes(ref / "game" / "data" / "star.dat");
    new_exe_ = read_bytes(ref / "game" / "star.exe");
    ASSERT_NE(new_archive_, old_archive_);
    ASSERT_NE(new_exe_, old_exe_);
    for (const auto& e : fs::directory_iterator(ref / "game")) {
      if (e.is_regular_file()) game_files_[e.path().filename()] = read_bytes(e.path());
    }
  }

  void make_install(const fs::path& dir) {
    fs::create_directories(dir / "pkg" / "data");
    fs::create_directories(dir / "pkg" / "alone");
    fs::create_directories(dir / "game" / "data");
    for (const auto& [name, content] : translated_) write_bytes(dir / "pkg" / "data" / name, content);
    write_bytes(dir / "pkg" / "data" / "DUMMY", "");
    write_bytes(dir / "pkg" / "alone" / "star.txt", patch_list_);
    for (const char* name : {"sound.bat", "cti_mne.txt", "config.bsp", "svitek.txt"}) {
      write_bytes(dir / "pkg" / "alone" / name, std::string("extra ") + name);
    }
    write_bytes(dir / "game" / "star.exe", old_exe_);
    write_bytes(dir / "game" / "data" / "star.dat", old_archive_);
  }

  fs::path fresh(const std::string& name) {
    const fs::path dir = tmp_.path() / name;
    fs::copy(tmp_.path() / "template", dir, fs::copy_options::recursive);
    // A link, not a copy: a file being copied is open for writing, and a
    // child forked meanwhile by another trial would keep it so, making its
    // exec fail.
    fs::create_hard_link(tmp_.path() / "star-cz-cli", dir / "pkg" / "star-cz-cli");
    return dir;
  }
  static std::string game_dir(const fs::path& dir) { return (dir / "game").string() + "/"; }
  static std::map<std::string, std::string> package_files(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir / "pkg" / "data"))
      files[e.path().filename()] = read_bytes(e.path());
    return files;
  }

  // The invariants after a kill, then a second run that must finish the job.
  void check_trial(const fs::path& dir, const std::string& what) {
    // Nothing of the game is ever written into the package: however the run was killed.
    EXPECT_TRUE(package_files(dir) == package_files(tmp_.path() / "template"))
        << what << ": the package's data/ is not as shipped";
    const std::string archive = read_bytes(dir / "game" / "data" / "star.dat");
    EXPECT_TRUE(archive == old_archive_ || archive == new_archive_)
        << what << ": archive of " << archive.size();
    const std::string exe = read_bytes(dir / "game" / "star.exe");
    ASSERT_EQ(exe.size(), old_exe_.size()) << what;
    for (std::size_t i = 0; i < exe.size(); ++i) {
      if (exe[i] != old_exe_[i] && exe[i] != new_exe_[i]) {
        ADD_FAILURE() << what << ": star.exe byte " << i;
        break;
      }
    }

    const RunResult again = run((dir / "pkg" / "star-cz-cli").string(), {game_dir(dir)});
    EXPECT_EQ(again.exit_code, 0) << what << ": " << again.err;
    const std::string tail = again.out.substr(0, again.out.find("\n   "));
    EXPECT_TRUE(tail.size() >= 6 && tail.compare(tail.size() - 6, 6, kDone) == 0)
        << what << ": " << again.out;
    std::map<std::string, std::string> game_files;
    for (const auto& e : fs::directory_iterator(dir / "game")) {
      if (e.is_regular_file()) game_files[e.path().filename()] = read_bytes(e.path());
    }
    EXPECT_TRUE(game_files == game_files_) << what << ": the game folder differs";
    EXPECT_TRUE(read_bytes(dir / "game" / "data" / "star.dat") == new_archive_)
        << what << ": archive after rerun";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "game" / "data"), fs::directory_iterator()), 1)
        << what;
  }

  TempDir tmp_;
  std::vector<std::pair<std::string, std::string>> translated_;
  std::string old_archive_, new_archive_, old_exe_, new_exe_, patch_list_;
  std::map<std::string, Clock::duration> moments_;
  std::map<std::string, std::string> game_files_;
};

TEST_F(CrashTest, KilledAnywhereTheGameStaysWholeAndASecondRunFinishes) {
  struct Trial {
    const char* stage;  // the status line the delay is counted from
    Clock::duration delay;
  };
  const char* stages[][2] = {{kUnpacking, kRebuilding}, {kRebuilding, kCleaning}, {kPatching, kCopying}};
  Clock::duration length[3];
  for (int s = 0; s < 3; ++s) length[s] = moments_[stages[s][1]] - moments_[stages[s][0]];
  std::printf("uninterrupted: unpack %.0f ms, rebuild %.0f ms, patch %.0f ms\n",
              std::chrono::duration<double, std::milli>(length[0]).count(),
              std::chrono::duration<double, std::milli>(length[1]).count(),
              std::chrono::duration<double, std::milli>(length[2]).count());

  std::mutex lock;
  std::map<std::string, int> killed_in;
  std::size_t trial_number = 0;
  const auto run_trials = [&](const std::vector<Trial>& trials) {
    std::atomic<std::size_t> next{0};
    const std::size_t first = trial_number;
    trial_number += trials.size();
    const auto worker = [&] {
      for (std::size_t t; (t = next++) < trials.size();) {
        const std::string name = "trial " + std::to_string(first + t);
        const fs::path dir = fresh("trial" + std::to_string(first + t));
        Child child((dir / "pkg" / "star-cz-cli").string(), {game_dir(dir)});
        const bool reached = child.wait_for(trials[t].stage);
        std::this_thread::sleep_for(trials[t].delay);
        child.kill();
        EXPECT_TRUE(reached) << name;
        {
          const std::lock_guard<std::mutex> hold(lock);
          ++killed_in[last_status(child)];
        }
        check_trial(dir, name + " killed in \"" + last_status(child) + "\"");
        fs::remove_all(dir);
      }
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < 3; ++i) workers.emplace_back(worker);
    for (std::thread& w : workers) w.join();
  };

  std::vector<Trial> trials;
  for (int s = 0; s < 3; ++s) {
    for (int i = 0; i < kKillsPerStage[s]; ++i) {
      trials.push_back({stages[s][0], length[s] * (2 * i + 1) / (2 * kKillsPerStage[s])});
    }
  }
  run_trials(trials);
  // A loaded machine stretches or shrinks the stages against the timed run:
  // a stage the kills missed gets more of them, earlier in it each time.
  for (int round = 1; round <= 3; ++round) {
    trials.clear();
    for (int s = 0; s < 3; ++s) {
      if (killed_in[stages[s][0]] >= 5) continue;
      for (int i = 0; i < 6; ++i) trials.push_back({stages[s][0], length[s] * (2 * i + 1) / (12 << round)});
    }
    if (trials.empty()) break;
    run_trials(trials);
  }

  for (const auto& [stage, count] : killed_in) std::printf("%2d kills in \"%s\"\n", count, stage.c_str());
  // The kills must have met each of the three stages, or it tested too little.
  EXPECT_GE(killed_in[kUnpacking], 5);
  EXPECT_GE(killed_in[kRebuilding], 5);
  EXPECT_GE(killed_in[kPatching], 5);
}

}  // namespace
}  // namespace starcz::test
