// Fails every file operation of an install in turn (the N-th one, for every N,
// with codes 5, 101 and 999) and checks what the player is left with: the
// run stops with that code's text, the archive is the old one or the complete
// new one, and every byte of star.exe is its old or its patched value.
#include "test_layers/fault.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "archive/slots.h"
#include "fault/install_fixture.h"
#include "files/errors.h"
#include "files/files.h"
#include "shell/sequence.h"
#include "support/silent_window.h"
#include "support/test_util.h"
#include "synthetic/archive_fixture.h"

namespace starcz::test {
namespace {

constexpr int kShards = 8;
constexpr int kCodes[] = {kAccessDenied, kDiskFull, 999};

enum class Ending { Completed, WrongFolder, Error };

struct Outcome {
  Ending ending = Ending::Error;
  int code = 0;
  std::string text;
};

// Whole-file read in one call: the sweep reads thousands of archives.
std::string slurp(const fs::path& file) {
  std::string bytes(fs::file_size(file), '\0');
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) throw std::runtime_error("cannot read " + file.string());
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  bytes.resize(got);
  return bytes;
}

std::string game_dir(const fs::path& dir) {
  return (dir / "game").string() + "/";
}
InstallerFolders folders(const fs::path& dir) {
  return folders_of_program((dir / "pkg" / "star-cz-cli").string(), '/');
}

files::FaultyFileSystem& faulty() {
  static files::FaultyFileSystem system(files::native());
  return system;
}

// One install as the Start button runs it, from the program's initial state.
Outcome install_here(const fs::path& dir) {
  CurrentEntry = {};
  FullOffsetSeen = false;
  SilentWindow window;
  Outcome o;
  try {
    const InstallResult r = run_install(faulty(), game_dir(dir), folders(dir), window);
    o.ending = r == InstallResult::Completed ? Ending::Completed : Ending::WrongFolder;
  } catch (const EInOutError& e) {
    o = {Ending::Error, e.code(), e.what()};
  } catch (const std::exception& e) {
    o = {Ending::Error, -1, e.what()};
  }
  return o;
}

// Descriptors the process holds: a run that stopped must have closed its files.
int open_descriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

class FaultSweep : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    fixture_ = InstallFixture::make();
    root_ = scratch_root() / ("star-cz-fault-" + std::to_string(getpid()));
    fs::remove_all(root_);
    // The run without faults: its operations, their kinds and its results.
    const fs::path ref = root_ / "reference";
    fixture_.write(ref);
    faulty().disarm();
    faulty().trace(&kinds_);
    const Outcome done = install_here(ref);
    faulty().trace(nullptr);
    operations_ = faulty().operations();
    ASSERT_EQ(done.ending, Ending::Completed) << done.text;
    ASSERT_EQ(static_cast<long>(kinds_.size()), operations_);
    new_archive_ = read_bytes(ref / "game" / "data" / "star.dat");
    new_exe_ = read_bytes(ref / "game" / "star.exe");
    ASSERT_NE(new_archive_, fixture_.archive);
    ASSERT_NE(new_exe_, fixture_.exe);
    ASSERT_TRUE(is_complete_archive(new_archive_));
  }
  void TearDown() override { fs::remove_all(root_); }

  // A failed existence test lets the unpacking write a file where it would
  // have kept one (a translated file, or the first of two slots of a name):
  // the archive is then complete and consistent, but an entry of that name
  // comes from another of its sources.
  bool is_complete_archive(const std::string& archive) const {
    if (archive.size() < std::size_t{kDataStart} - 1 || archive[0] != fixture_.archive[0]) return false;
    std::map<std::string, std::set<std::string>> sources;
    for (const auto& [name, content] : fixture_.entries) sources[name].insert(content);
    for (const auto& [name, content] : fixture_.translated) sources[name].insert(content);
    const std::vector<ArchiveSlot> slots = read_slots(archive);
    const std::vector<ArchiveSlot> old_slots = read_slots(fixture_.archive);
    for (int k = 0; k < kSlotCount; ++k) {
      if (slots[k].raw.substr(0, 17) != old_slots[k].raw.substr(0, 17)) return false;
      const std::size_t begin = kDataStart + static_cast<std::size_t>(slots[k].offset);
      const std::size_t end = k + 1 < kSlotCount ? kDataStart + static_cast<std::size_t>(slots[k + 1].offset)
                                                 : std::max(archive.size(), begin);
      if (end < begin || end > std::max(archive.size(), begin)) return false;
      if (sources[slots[k].name].count(archive.substr(std::min(begin, archive.size()), end - begin)) == 0) {
        return false;
      }
    }
    return true;
  }

  // What every run must leave, however it ended.
  void check_game(const fs::path& dir, bool reported, const std::string& what) {
    const std::string archive = slurp(dir / "game" / "data" / "star.dat");
    const bool old_archive = archive == fixture_.archive;
    if (reported) {
      EXPECT_TRUE(old_archive || archive == new_archive_)
          << what << ": archive of " << archive.size() << " bytes";
      // Nothing half-written stays beside it.
      std::vector<std::string> names;
      for (const auto& e : fs::directory_iterator(dir / "game" / "data"))
        names.push_back(e.path().filename());
      EXPECT_EQ(names, std::vector<std::string>{"star.dat"}) << what;
    } else {
      EXPECT_TRUE(old_archive || is_complete_archive(archive))
          << what << ": archive of " << archive.size() << " bytes";
    }
    const std::string exe = slurp(dir / "game" / "star.exe");
    ASSERT_EQ(exe.size(), fixture_.exe.size()) << what;
    if (exe == fixture_.exe || exe == new_exe_) return;
    for (std::size_t i = 0; i < exe.size(); ++i) {
      if (exe[i] != fixture_.exe[i] && exe[i] != new_exe_[i]) {
        ADD_FAILURE() << what << ": star.exe byte " << i;
        break;
      }
    }
  }

  InstallFixture fixture_;
  fs::path root_;
  std::string kinds_;
  long operations_ = 0;
  std::string new_archive_;
  std::string new_exe_;
};

TEST_P(FaultSweep, EveryOperationFailingLeavesTheGameWhole) {
  const int shard = GetParam();
  long reported = 0;
  for (long n = 1 + shard; n <= operations_; n += kShards) {
    const bool is_reported = kinds_[static_cast<std::size_t>(n - 1)] == 'r';
    for (const int code : kCodes) {
      const std::string what =
          "operation " + std::to_string(n) + " (" + kinds_[n - 1] + ") code " + std::to_string(code);
      const fs::path dir = root_ / ("run" + std::to_string(n) + "-" + std::to_string(code));
      fixture_.write(dir);
      const int descriptors = open_descriptors();
      faulty().arm(n, code);
      const Outcome o = install_here(dir);
      faulty().disarm();
      EXPECT_EQ(open_descriptors(), descriptors) << what << ": files left open";
      if (is_reported) {
        // The run stops right there, with exactly that code and its text.
        EXPECT_EQ(o.ending, Ending::Error) << what;
        EXPECT_EQ(o.code, code) << what << ": " << o.text;
        EXPECT_EQ(o.text, io_error_text(code)) << what;
        ++reported;
      }
      // A yes/no operation just answers "no": the run goes on and ends
      // normally, at the game-folder check, or with a later error.
      check_game(dir, is_reported, what);
      fs::remove_all(dir);
      if (HasFailure()) return;
    }
  }
  std::printf("shard %d: %ld reported faults survived, of %ld operations per install\n", shard, reported,
              operations_);
}

INSTANTIATE_TEST_SUITE_P(Shards, FaultSweep, ::testing::Range(0, kShards));

// The real program under the environment switch, on a sample of the
// operations: exit status 1 and the error box's text on stderr.
TEST_F(FaultSweep, TheConsoleInstallerReportsTheInjectedError) {
  const fs::path counted = root_ / "counted";
  fixture_.write(counted);
  fs::copy_file(STARCZ_FAULTY_CLI_PATH, counted / "pkg" / "star-cz-cli");
  const RunResult plain = run((counted / "pkg" / "star-cz-cli").string(), {game_dir(counted)},
                              {"STARCZ_FAULT_COUNT=" + (root_ / "count").string()});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_EQ(std::stol(read_bytes(root_ / "count")), operations_) << "the program counts as the test does";

  std::vector<long> sample = {1, 2, 3, operations_ - 1, operations_};
  for (long n = 4; n < operations_ - 1; n += 211) sample.push_back(n);
  for (const long n : sample) {
    const bool is_reported = kinds_[static_cast<std::size_t>(n - 1)] == 'r';
    for (const int code : kCodes) {
      const std::string what = "operation " + std::to_string(n) + " code " + std::to_string(code);
      const fs::path dir = root_ / ("cli" + std::to_string(n) + "-" + std::to_string(code));
      fixture_.write(dir);
      fs::copy_file(STARCZ_FAULTY_CLI_PATH, dir / "pkg" / "star-cz-cli");
      const RunResult r =
          run((dir / "pkg" / "star-cz-cli").string(), {game_dir(dir)},
              {"STARCZ_FAULT_AT=" + std::to_string(n), "STARCZ_FAULT_CODE=" + std::to_string(code)});
      if (is_reported) {
        EXPECT_EQ(r.exit_code, 1) << what << ": " << r.err;
        EXPECT_EQ(first_line(r.err), error_box_text(io_error_text(code)) + "\n") << what;
      } else {
        EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 1 || r.exit_code == 2) << what << ": " << r.err;
      }
      check_game(dir, is_reported, what);
      fs::remove_all(dir);
    }
  }
}

}  // namespace
}  // namespace starcz::test
