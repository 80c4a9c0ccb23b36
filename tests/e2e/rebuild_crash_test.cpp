// Kills the real star-cz-cli at many moments of an install and checks that the
// game's archive is always either the old one or the complete new one (POSIX).
#ifndef _WIN32
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/test_util.h"
#include "synthetic/archive_fixture.h"
#include "synthetic/random_bytes.h"

namespace starcz::test {
namespace {

using namespace std::chrono_literals;

class RebuildCrash : public ::testing::Test {
 protected:
  void SetUp() override {
    // A game archive of several MiB over every slot, and translated files of
    // other sizes for a tenth of the entries.
    std::mt19937 rng(24841);
    ArchiveBuilder builder;
    for (int k = 0; k < 1200; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "E%04d.DAT", k);
      builder.entry(name, random_bytes(rng, 1000 + rng() % 9000));
      if (k % 10 == 3) translated_.push_back({name, random_bytes(rng, 500 + rng() % 15000)});
    }
    builder.fill_with_empty_entries();
    old_archive_ = builder.bytes('L', 0);

    make_template(tmp_.path() / "template");
    // The complete new archive, from a run that nobody interrupts.
    const fs::path ref = tmp_.path() / "reference";
    fs::copy(tmp_.path() / "template", ref, fs::copy_options::recursive);
    run((ref / "pkg" / "star-cz-cli").string(), {(ref / "game").string() + "/"});
    new_archive_ = read_bytes(ref / "game" / "data" / "star.dat");
  }

  void make_template(const fs::path& dir) {
    fs::create_directories(dir / "pkg" / "data");
    fs::create_directories(dir / "pkg" / "alone");
    fs::create_directories(dir / "game" / "data");
    fs::copy_file(STARCZ_CLI_PATH, dir / "pkg" / "star-cz-cli");
    for (const auto& [name, content] : translated_) write_bytes(dir / "pkg" / "data" / name, content);
    write_bytes(dir / "pkg" / "alone" / "star.txt", "");
    write_bytes(dir / "game" / "star.exe", "MZ not patched here");
    write_bytes(dir / "game" / "data" / "star.dat", old_archive_);
  }

  // A fresh package and game folder for one trial.
  fs::path fresh(int trial) {
    const fs::path dir = tmp_.path() / ("trial" + std::to_string(trial));
    fs::copy(tmp_.path() / "template", dir, fs::copy_options::recursive);
    return dir;
  }

  TempDir tmp_;
  std::vector<std::pair<std::string, std::string>> translated_;
  std::string old_archive_;
  std::string new_archive_;
};

TEST_F(RebuildCrash, TheArchiveIsAlwaysTheOldOrTheNewOne) {
  ASSERT_NE(new_archive_, old_archive_);
  // Every translated entry stands in the new archive where its slot says.
  for (std::size_t i = 0; i < translated_.size(); ++i) {
    const int k = std::stoi(translated_[i].first.substr(1, 4));
    EXPECT_EQ(entry_of(new_archive_, k), translated_[i].second) << translated_[i].first;
  }

  // Kills counted from the moment the rebuild begins, and one during the
  // unpacking before it.
  const std::vector<std::chrono::microseconds> after_start = {0us,  200us, 1ms,   3ms,  8ms,
                                                              20ms, 50ms,  120ms, 300ms};
  const std::vector<std::chrono::microseconds> from_start = {2ms, 30ms};
  int trial = 0;
  int interrupted_rebuilds = 0;
  const auto check_trial = [&](const fs::path& dir, bool rebuild_started) {
    const std::string now = read_bytes(dir / "game" / "data" / "star.dat");
    const bool is_old = now == old_archive_;
    const bool is_new = now == new_archive_;
    EXPECT_TRUE(is_old || is_new) << "trial " << trial << ": archive of " << now.size() << " bytes";
    if (rebuild_started && is_old) ++interrupted_rebuilds;
    if (!rebuild_started || !is_old || interrupted_rebuilds > 1) return;
    // The unpacking was complete: running the installer again finishes the job.
    run((dir / "pkg" / "star-cz-cli").string(), {(dir / "game").string() + "/"});
    EXPECT_TRUE(read_bytes(dir / "game" / "data" / "star.dat") == new_archive_)
        << "trial " << trial << " rerun";
    EXPECT_FALSE(fs::exists(dir / "game" / "data" / "star.dat.tmp")) << "trial " << trial;
  };

  for (const auto delay : from_start) {
    const fs::path dir = fresh(++trial);
    Child child((dir / "pkg" / "star-cz-cli").string(), {(dir / "game").string() + "/"});
    std::this_thread::sleep_for(delay);
    const bool temp_seen = fs::exists(dir / "game" / "data" / "star.dat.tmp");
    child.kill();
    check_trial(dir, temp_seen);
  }

  // The rebuild starts when its status line is printed.
  for (const auto delay : after_start) {
    const fs::path dir = fresh(++trial);
    Child child((dir / "pkg" / "star-cz-cli").string(), {(dir / "game").string() + "/"});
    const bool rebuilding = child.wait_for("Skládám nový soubor...");
    std::this_thread::sleep_for(delay);
    child.kill();
    EXPECT_TRUE(rebuilding) << "trial " << trial;
    check_trial(dir, true);
    fs::remove_all(dir);
  }
  // The earliest kills must have met a rebuild under way, or nothing was tested.
  EXPECT_GE(interrupted_rebuilds, 1);
}

}  // namespace
}  // namespace starcz::test
#endif
