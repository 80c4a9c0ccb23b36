// Runs on one game, in memory: a second run started while one works on the
// game (from another package, from the same one, from a package unpacked into
// the game folder) stops with "I/O error 32." and changes nothing; once the
// first is over it runs normally and the game has both translations. And the
// checks before writing: a run that would meet a full disk or a temporary
// archive it cannot make stops at once, having written nothing.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "archive/names.h"
#include "archive/slots.h"
#include "files/errors.h"
#include "shell/sequence.h"
#include "shell/texts.h"
#include "shell/window_ops.h"
#include "support/memory_install.h"
#include "support/silent_window.h"
#include "support/test_util.h"
#include "synthetic/archive_fixture.h"
#include "test_layers/memory_files.h"

namespace starcz {
namespace {

using test::ArchiveBuilder;
using test::differences;
using test::MemoryInstall;
using test::Snapshot;

Snapshot snapshot(files::MemoryFileSystem& fs) {
  Snapshot all;
  for (const std::string& path : fs.all_files("/")) all[path] = fs.content("/" + path);
  return all;
}

MemoryInstall install_of(const std::string& archive) {
  MemoryInstall m;
  m.archive = archive;
  m.exe = "MZab" + std::string(60, 'x');
  m.patch_list = "3\r\nCZ\r\nab\r\n";
  m.translated = {{"B.DAT", "translated B"}, {"DUMMY", ""}};
  for (const char* name : kExtraFiles) m.extras.push_back({name, std::string("extra ") + name});
  return m;
}

std::string three_entries() {
  return ArchiveBuilder()
      .entry("A.DAT", "old A")
      .entry("B.DAT", "old B")
      .entry("C.DAT", "old C")
      .entry("END", "")
      .bytes();
}

// A window that runs `hook` once, at the first thing the run shows after the
// status `at`: then the run is in that stage, past setting its text.
class HookedWindow : public test::SilentWindow {
 public:
  HookedWindow(std::string at, std::function<void()> hook) : at_(std::move(at)), hook_(std::move(hook)) {}
  void set_progress_max(int max) override {
    SilentWindow::set_progress_max(max);
    next();
  }
  void set_progress_position(int) override { next(); }
  void set_status(const std::string& text) override {
    next();
    status = text;
    armed_ = armed_ || text == at_;
  }
  void hide_progress() override { next(); }
  void disable_start_button() override { next(); }

 private:
  void next() {
    if (armed_ && hook_) std::exchange(hook_, nullptr)();
  }
  std::string at_;
  std::function<void()> hook_;
  bool armed_ = false;
};

// Start pressed for the game "/game/" with the program in `package`; the
// error code it ended with, 0 for a completed run.
int press_start(files::FileSystem& fs, const std::string& package, WindowOps& window) {
  try {
    run_install(fs, "/game/", InstallerFolders{package, package + "data\\"}, window);
    return 0;
  } catch (const EInOutError& e) {
    return e.code();
  }
}

TEST(OneRunPerGame, ASecondRunStopsWith32AndChangesNothingThenRunsNormally) {
  const struct {
    const char* from;
    std::string package;
    const char* during;
  } cases[] = {
      {"another package", "/pkg2/", texts::kUnpacking},
      {"another package", "/pkg2/", texts::kRebuilding},
      {"another package", "/pkg2/", texts::kPatching},
      {"another package", "/pkg2/", texts::kCopying},
      {"the same package", "/pkg/", texts::kRebuilding},
      {"a package in the game folder", "/game/", texts::kUnpacking},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.from) + " during \"" + c.during + "\"";
    const test::SlotStateGuard slots;
    files::MemoryFileSystem fs;
    install_of(three_entries()).write(fs);
    // The second package translates A.DAT only; B.DAT is the first one's.
    fs.put(c.package + "data/A.DAT", "second's A");
    for (const char* name : kExtraFiles) fs.put(c.package + "alone/" + name, "second's extra");
    fs.put(c.package + "alone/star.txt", "3\r\nCZ\r\nab\r\n");

    int second = -1;
    std::string second_status;
    HookedWindow first(c.during, [&] {
      const Snapshot before = snapshot(fs);
      HookedWindow window("", nullptr);
      second = press_start(fs, c.package, window);
      second_status = window.status;
      EXPECT_EQ(differences(snapshot(fs), before), "") << what << ": the refused run changed these";
    });
    EXPECT_EQ(press_start(fs, "/pkg/", first), 0) << what;
    EXPECT_EQ(second, kSharingViolation) << what;
    EXPECT_EQ(second_status, texts::kUnpacking) << what;

    HookedWindow again("", nullptr);
    EXPECT_EQ(press_start(fs, c.package, again), 0) << what << ": after the first run";
    const std::string archive = fs.content("/game/data/star.dat");
    EXPECT_EQ(test::entry_of(archive, 0), "second's A") << what;
    EXPECT_EQ(test::entry_of(archive, 1), "translated B") << what;
    EXPECT_EQ(test::entry_of(archive, 2), "old C") << what;
  }
}

// What a run that a check before writing stops leaves: the game and the
// package exactly as they were; the status line is the unpacking's.
struct StopCase {
  const char* what;
  std::function<void(MemoryInstall&)> make;
  std::function<void(files::MemoryFileSystem&)> set_up;
  int code;
};

TEST(BeforeWriting, ARunThatWouldFailLaterStopsAtOnceHavingWrittenNothing) {
  // Each offset alternates between 1 and 0xFFFFFF: every entry asks for some 16 MB.
  auto corrupt = [](MemoryInstall& m) {
    ArchiveBuilder b;
    for (int i = 0; i < 40; ++i)
      b.raw(test::make_slot("_E" + std::to_string(i) + ".DAT", i % 2 ? 0xFFFFFF : 1));
    m.archive = b.bytes() + std::string(200, 'x');
  };
  auto big_translations = [](MemoryInstall& m) {
    m.translated = {{"A.DAT", std::string(300000, 'a')}, {"B.DAT", std::string(300000, 'b')}, {"DUMMY", ""}};
  };
  const StopCase cases[] = {
      {"entries that do not fit the working folder",
       [](MemoryInstall& m) {
         m.archive = ArchiveBuilder().entry("A.DAT", std::string(200000, 'A')).entry("C.DAT", "c").bytes();
       },
       [](files::MemoryFileSystem& fs) { fs.set_quota(fs.used() + 150000); }, kDiskFull},
      {"a new archive that does not fit beside the old one", big_translations,
       [](files::MemoryFileSystem& fs) { fs.set_quota(fs.used() + 500000); }, kDiskFull},
      {"a corrupt archive asking for gigabytes, on a disk of 64 MB", corrupt,
       [](files::MemoryFileSystem& fs) { fs.set_quota(64 << 20); }, kDiskFull},
      {"a temporary archive that cannot be made", nullptr,
       [](files::MemoryFileSystem& fs) {
         fs.put("/game/data/star.dat.tmp", "left read-only");
         fs.set_read_only("/game/data/star.dat.tmp", true);
       },
       kAccessDenied},
  };
  for (const StopCase& c : cases) {
    const test::SlotStateGuard slots;
    files::MemoryFileSystem fs;
    MemoryInstall m = install_of(three_entries());
    if (c.make) c.make(m);
    m.write(fs);
    if (c.set_up) c.set_up(fs);
    const Snapshot before = snapshot(fs);
    const test::RunOutcome o = test::run_memory_install(fs);
    EXPECT_EQ(o.ending, test::RunOutcome::Ending::Error) << c.what;
    EXPECT_EQ(o.code, c.code) << c.what << ": " << o.text;
    EXPECT_EQ(o.status, texts::kUnpacking) << c.what;
    EXPECT_EQ(differences(snapshot(fs), before), "") << c.what << ": the run wrote these";
    EXPECT_EQ(fs.open_files(), 0) << c.what;
  }
}

TEST(BeforeWriting, WithRoomEnoughTheChecksLetTheRunThrough) {
  const test::SlotStateGuard slots;
  files::MemoryFileSystem fs;
  install_of(three_entries()).write(fs);
  // Little more than the run needs at its fullest: the entries and the
  // header in the package, the new archive beside the old one.
  fs.set_quota(fs.used() + 2 * kDataStart + 4096);
  const test::RunOutcome o = test::run_memory_install(fs);
  EXPECT_EQ(o.ending, test::RunOutcome::Ending::Completed) << o.text;
}

TEST(BeforeWriting, AnEntryNamedAsTheTemporaryArchiveIsRefusedInTheGameFolder) {
  const struct {
    std::string name;
    bool package_in_game;
    int code;
  } cases[] = {
      {"STAR.DAT.TMP", true, kInvalidFilename},
      {"Star.dat.tmp", true, kInvalidFilename},
      {"Star.Dat.Tmp", false, 0},  // another folder: an entry like any other
      {"STAR.DAT.TM", true, 0},
  };
  for (const auto& c : cases) {
    const test::SlotStateGuard slots;
    files::MemoryFileSystem fs;
    MemoryInstall m = install_of(
        ArchiveBuilder().entry("A.DAT", "old A").entry(c.name, "an entry").entry("END", "").bytes());
    m.write(fs);
    std::string package = "/pkg/";
    if (c.package_in_game) {
      package = "/game/";
      for (const auto& [name, content] : m.translated) fs.put("/game/data/" + name, content);
      fs.put("/game/alone/star.txt", m.patch_list);
      for (const auto& [name, content] : m.extras) fs.put("/game/alone/" + name, content);
    }
    HookedWindow window("", nullptr);
    const int code = press_start(fs, package, window);
    EXPECT_EQ(code, c.code) << c.name;
    if (code != 0) {
      EXPECT_EQ(fs.content("/game/data/star.dat"), m.archive) << c.name;
      EXPECT_FALSE(fs.file_exists("/game/data/" + c.name)) << c.name << ": no file of that slot";
    } else {
      EXPECT_EQ(test::entry_of(fs.content("/game/data/star.dat"), 1), "an entry") << c.name;
    }
  }
}

}  // namespace
}  // namespace starcz
