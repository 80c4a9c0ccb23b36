// Another program puts a different archive in place of star.dat while a run
// works (a second install, a sync program restoring it): the run reads only
// the file it opened, so the game ends with the archive translated from that
// one, never a mix of the two. On the disk with the writers side by side, and
// in memory one after the other.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "archive/old_archive.h"
#include "archive/rebuild.h"
#include "archive/unpack.h"
#include "archive/working_folder.h"
#include "support/test_util.h"
#include "synthetic/archive_fixture.h"
#include "synthetic/random_bytes.h"
#include "test_layers/memory_files.h"

namespace starcz {
namespace {

using test::ArchiveBuilder;

// 200 entries (the first one translated). `seed` gives other contents and
// other lengths, so every offset moves too.
std::string archive_of(unsigned seed) {
  std::mt19937 rng(seed);
  ArchiveBuilder builder;
  for (int i = 0; i < 200; ++i) {
    builder.entry("E" + std::to_string(1000 + i) + ".DAT", test::random_bytes(rng, 100 + rng() % 200));
  }
  return builder.entry("END", "").bytes();
}

// A game folder and a working folder on one file system, and a way to put
// another file in place of the archive as a second program would.
struct Layer {
  const char* name;
  std::function<std::unique_ptr<struct Place>()> make;
};

struct Place {
  virtual ~Place() = default;
  virtual files::FileSystem& fs() = 0;
  virtual std::string game_data() = 0;
  virtual std::string work() = 0;
  virtual void put(const std::string& path, const std::string& bytes) = 0;
  virtual std::string get(const std::string& path) = 0;
  // Writes `bytes` beside the archive and renames it over.
  virtual void replace_archive(const std::string& bytes) = 0;
};

struct MemoryPlace : Place {
  files::MemoryFileSystem memory;
  MemoryPlace() {
    memory.make_folder("/game/data");
    memory.make_folder("/pkg/data");
  }
  files::FileSystem& fs() override { return memory; }
  std::string game_data() override { return "/game/data/"; }
  std::string work() override { return "/pkg/data/"; }
  void put(const std::string& path, const std::string& bytes) override { memory.put(path, bytes); }
  std::string get(const std::string& path) override { return memory.content(path); }
  void replace_archive(const std::string& bytes) override {
    memory.put("/game/data/other.dat", bytes);
    memory.replace_file("/game/data/other.dat", "/game/data/star.dat");
  }
};

#ifndef _WIN32
struct DiskPlace : Place {
  test::TempDir tmp;
  DiskPlace() {
    test::fs::create_directories(tmp.path() / "game/data");
    test::fs::create_directories(tmp.path() / "pkg/data");
  }
  files::FileSystem& fs() override { return files::native(); }
  std::string game_data() override { return tmp.dir() + "game/data/"; }
  std::string work() override { return tmp.dir() + "pkg/data/"; }
  void put(const std::string& path, const std::string& bytes) override { test::write_bytes(path, bytes); }
  std::string get(const std::string& path) override { return test::read_bytes(path); }
  void replace_archive(const std::string& bytes) override {
    test::write_bytes(game_data() + "other.dat", bytes);
    test::fs::rename(game_data() + "other.dat", game_data() + "star.dat");
  }
};
#endif

// Calls `then` at the n-th progress step once armed.
class SteppingProgress : public test::RecordingProgress {
 public:
  void arm(int step, std::function<void()> then) {
    step_ = step;
    then_ = std::move(then);
  }
  void set_progress_position(int position) override {
    RecordingProgress::set_progress_position(position);
    if (then_ && --step_ == 0) std::exchange(then_, nullptr)();
  }

 private:
  int step_ = 0;
  std::function<void()> then_;
};

enum class When { Never, FirstEntry, HundredthEntry, RebuildStep100 };

// One run of the two stages as the sequence runs them; returns the archive
// after it. A translation in the middle splits the rebuild's copies from the
// old archive, so that the archive is replaced between them.
std::string run(Place& place, const std::string& opened, When when, const std::string& replacement) {
  const test::SlotStateGuard slots;
  place.put(place.game_data() + "star.dat", opened);
  place.put(place.work() + "E1000.DAT", "the translated first entry");
  place.put(place.work() + "E1150.DAT", "a translated entry in the middle");
  place.put(place.work() + "DUMMY", "");
  files::FileSystem& fs = place.fs();
  bool replaced = false;
  auto replace = [&] {
    if (!std::exchange(replaced, true)) place.replace_archive(replacement);
  };
  SteppingProgress progress;
  if (when == When::FirstEntry) progress.arm(1, replace);
  if (when == When::HundredthEntry) progress.arm(100, replace);
  OldArchive old(fs, place.game_data() + "star.dat");
  WorkingFolder work(place.work());
  UnpackArchive(fs, old, work, progress);
  if (when == When::RebuildStep100) progress.arm(100, replace);
  RebuildArchive(fs, old, work, progress);
  EXPECT_EQ(replaced, when != When::Never);
  return place.get(place.game_data() + "star.dat");
}

TEST(ReplacedArchive, TheResultIsTranslatedFromTheArchiveTheRunOpened) {
  const std::string opened = archive_of(1), replacement = archive_of(2);
  const Layer layers[] = {
      {"in memory", [] { return std::unique_ptr<Place>(new MemoryPlace); }},
#ifndef _WIN32
      {"on the disk", [] { return std::unique_ptr<Place>(new DiskPlace); }},
#endif
  };
  const struct {
    const char* what;
    When when;
  } moments[] = {
      {"after the first entry", When::FirstEntry},
      {"in the middle of the unpacking", When::HundredthEntry},
      {"in the middle of the rebuild", When::RebuildStep100},
  };
  for (const Layer& layer : layers) {
    const std::string translated = [&] {
      const auto place = layer.make();
      return run(*place, opened, When::Never, "");
    }();
    ASSERT_NE(translated, opened) << layer.name;
    ASSERT_EQ(test::entry_of(translated, 0), "the translated first entry") << layer.name;
    for (const auto& m : moments) {
      const auto place = layer.make();
      const std::string got = run(*place, opened, m.when, replacement);
      EXPECT_TRUE(got == translated) << layer.name << ", replaced " << m.what
                                     << ": not the archive translated from the one the run opened";
    }
  }
}

}  // namespace
}  // namespace starcz
