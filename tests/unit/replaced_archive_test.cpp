// Another program puts a different archive in place of star.dat while a run
// works (a second install, a sync program restoring it): the run reads only
// the file it opened, so the game ends with the archive translated from that
// one, never a mix of the two. On the disk with the writers side by side, and
// in memory one after the other.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>

#include "archive/old_archive.h"
#include "archive/rebuild.h"
#include "archive/run_record.h"
#include "archive/unpack.h"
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

// Another file system with a look at what the run does: `on_create` sees
// every file it creates (`unnamed`: an entry), from whichever thread.
class Watched final : public files::FileSystem {
 public:
  explicit Watched(files::FileSystem& inner) : inner_(inner) {}
  std::function<void(const std::string& path, bool unnamed)> on_create;

  files::File open(const std::string& p) override { return inner_.open(p); }
  files::File create(const std::string& p) override {
    if (on_create) on_create(p, false);
    return inner_.create(p);
  }
  files::File open_text(const std::string& p) override { return inner_.open_text(p); }
  bool file_exists(const std::string& p) override { return inner_.file_exists(p); }
  bool delete_file(const std::string& p) override { return inner_.delete_file(p); }
  bool copy_file(const std::string& a, const std::string& b) override { return inner_.copy_file(a, b); }
  void replace_file(const std::string& a, const std::string& b) override { inner_.replace_file(a, b); }
  bool rename_new(const std::string& a, const std::string& b) override { return inner_.rename_new(a, b); }
  files::FileIdentity identity(const std::string& p) override { return inner_.identity(p); }
  std::unique_ptr<files::NewFile> create_unnamed(const std::string& p) override {
    if (on_create) on_create(p, true);
    return inner_.create_unnamed(p);
  }
  bool delete_if_unchanged(const std::string& p, const files::FileIdentity& id) override {
    return inner_.delete_if_unchanged(p, id);
  }
  void delete_all(const std::vector<std::string>& ps) override { inner_.delete_all(ps); }
  files::File create_held(const std::string& p) override { return inner_.create_held(p); }
  std::unique_ptr<files::Hold> hold(const std::string& p) override { return inner_.hold(p); }
  std::string follow_links(const std::string& p) override { return inner_.follow_links(p); }
  std::string listed_path(const std::string& p) override { return inner_.listed_path(p); }
  std::optional<std::int64_t> free_space(const std::string& p) override { return inner_.free_space(p); }
  bool read_only(const std::string& p) override { return inner_.read_only(p); }
  std::vector<files::Subfolder> list_subfolders(const std::string& p) override {
    return inner_.list_subfolders(p);
  }
  bool folder_exists(const std::string& p) override { return inner_.folder_exists(p); }
  void create_folder(const std::string& p) override { inner_.create_folder(p); }
  bool remove_folder(const std::string& p) override { return inner_.remove_folder(p); }
  char separator() const override { return inner_.separator(); }
  bool replaces_open_files() const override { return inner_.replaces_open_files(); }
  bool writes_side_by_side(const std::string& folder) override { return inner_.writes_side_by_side(folder); }

 protected:
  std::vector<std::string> plain_file_names(const std::string& p) override {
    return inner_.list_plain_files(p);
  }

 private:
  files::FileSystem& inner_;
};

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

enum class When { Never, HeaderSaved, HundredthEntry, RebuildStep100 };

// One run of the two stages as the sequence runs them; returns the archive after it.
std::string run(Place& place, const std::string& opened, When when, const std::string& replacement) {
  const test::SlotStateGuard slots;
  place.put(place.game_data() + "star.dat", opened);
  place.put(place.work() + "E1000.DAT", "the translated first entry");
  place.put(place.work() + "DUMMY", "");
  Watched fs(place.fs());
  std::mutex once;
  bool replaced = false;
  auto replace = [&] {
    const std::lock_guard<std::mutex> lock(once);
    if (!std::exchange(replaced, true)) place.replace_archive(replacement);
  };
  std::atomic<int> entries{0};
  fs.on_create = [&](const std::string& path, bool unnamed) {
    // The header files come first, right after the directory is read.
    const bool header = path.size() >= 6 && path.compare(path.size() - 6, 6, "AA.tmp") == 0;
    if (when == When::HeaderSaved && header) replace();
    if (when == When::HundredthEntry && unnamed && ++entries == 100) replace();
  };
  SteppingProgress progress;
  OldArchive old(fs, place.game_data() + "star.dat");
  RunRecord record(fs, place.work());
  UnpackArchive(fs, old, place.work(), progress, record);
  if (when == When::RebuildStep100) progress.arm(100, replace);
  RebuildArchive(fs, old, place.work(), progress);
  record.remove_created();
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
      {"after the directory is read", When::HeaderSaved},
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
