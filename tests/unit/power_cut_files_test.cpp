// The simulated disk: what a power cut keeps of data and names that were or
// were not flushed; and installs cut at the moments that once broke the game.
#include "test_layers/power_cut_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "support/memory_install.h"
#include "synthetic/archive_fixture.h"
#include "test_layers/fault.h"
#include "test_layers/memory_files.h"

namespace starcz::test {
namespace {

using Fate = PowerCutFileSystem::Fate;
using files::File;
using files::FileSystem;
using files::MemoryFileSystem;

// As names_kept this is larger than the number of name changes in a case, so all of them survive
// the cut.
constexpr std::size_t kAll = SIZE_MAX;
const std::string kOld = std::string(5000, 'o');  // a block and a bit
// 9000 bytes are two whole blocks of 4096 and 808 more, so a write of them can stop at several
// different places.
const std::string kNew = std::string(9000, 'n');

// Takes the handle by value and closes it, so the caller must not use it again. Writing starts at
// the handle's current position, so a seek made before the call decides where the bytes land.
// Without the flush the data is still at the mercy of the cut, although the file was closed.
void write(File f, const std::string& bytes, bool flush = false) {
  f.write(bytes.data(), bytes.size());
  if (flush) f.flush();
  f.close();
}

// "(none)" stands for a name that is not there, and so differs from "", a file whose name came
// back without its data.
std::string state(MemoryFileSystem& disk, const std::string& path) {
  return disk.file_exists(path) ? std::string(disk.view(path)) : "(none)";
}

// Each action runs on a fresh live disk through the power-cut layer. The cut then builds another
// disk from the outcome asked for, and only the file at the path is compared there.
TEST(PowerCutDisk, WhatACutKeeps) {
  const struct {
    const char* what;
    std::function<void(FileSystem&)> action;
    // Counts the unflushed name changes that survive, from the first one on. With 1, a create
    // followed by a rename keeps the create and loses the rename.
    std::size_t names_kept;
    Fate fate;
    const char* path;
    std::string expected;
  } cases[] = {
      {"data not flushed, lost", [](FileSystem& fs) { write(fs.open("/d/old"), kNew); }, kAll, Fate::kLost,
       "/d/old", kOld},
      {"data flushed survives", [](FileSystem& fs) { write(fs.open("/d/old"), kNew, true); }, kAll,
       Fate::kLost, "/d/old", kNew},
      {"data kept", [](FileSystem& fs) { write(fs.open("/d/old"), kNew); }, kAll, Fate::kKept, "/d/old",
       kNew},
      {"overwritten in place: never zeros", [](FileSystem& fs) { write(fs.open("/d/old"), "N"); }, kAll,
       Fate::kZeroFilled, "/d/old", kOld},
      {"grown: zeros where the size came and the data did not",
       [](FileSystem& fs) {
         File f = fs.open("/d/old");
         // 5000 is the size of kOld, so the write only appends. The file grows to 14000 bytes, and
         // the cut leaves the first 5000 old and the other 9000 zero.
         f.seek(5000);
         write(std::move(f), kNew);
       },
       kAll, Fate::kZeroFilled, "/d/old", kOld + std::string(9000, '\0')},
      {"a new file, its name not flushed", [](FileSystem& fs) { write(fs.create("/d/new"), kNew, true); }, 0,
       Fate::kKept, "/d/new", "(none)"},
      {"a new file named, its data lost", [](FileSystem& fs) { write(fs.create("/d/new"), kNew); }, kAll,
       Fate::kLost, "/d/new", ""},
      {"deleted, the folder not flushed", [](FileSystem& fs) { fs.delete_file("/d/old"); }, 0, Fate::kKept,
       "/d/old", kOld},
      {"renamed, the folder not flushed",
       [](FileSystem& fs) {
         // Flushing the data leaves the name changes alone to decide the result.
         write(fs.create("/d/new"), kNew, true);
         fs.rename_new("/d/new", "/d/newer");
       },
       1, Fate::kKept, "/d/newer", "(none)"},
      {"replaced: the folder flushed",
       [](FileSystem& fs) {
         write(fs.create("/d/new"), kNew, true);
         // With no unflushed name kept and unflushed data lost, the new bytes can be under the old
         // name only if the replacement flushed the folder itself.
         fs.replace_file("/d/new", "/d/old");
       },
       0, Fate::kLost, "/d/old", kNew},
      {"copied: whole, its name not flushed", [](FileSystem& fs) { fs.copy_file("/e/src", "/d/old"); }, 0,
       Fate::kLost, "/d/old", kOld},
      {"copied: whole once named", [](FileSystem& fs) { fs.copy_file("/e/src", "/d/old"); }, kAll,
       Fate::kLost, "/d/old", kNew},
      {"names come back in order",
       [](FileSystem& fs) {
         // The two names lie in different folders, yet share one order: keeping one change keeps
         // /d/first and drops /e/second.
         write(fs.create("/d/first"), "1");
         write(fs.create("/e/second"), "2");
       },
       1, Fate::kKept, "/e/second", "(none)"},
  };
  for (const auto& c : cases) {
    MemoryFileSystem live;
    live.put("/d/old", kOld);
    live.put("/e/src", kNew);
    PowerCutFileSystem disk(live);
    c.action(disk);
    PowerCutFileSystem::Outcome outcome;
    outcome.names_kept = c.names_kept;
    outcome.others = c.fate;
    const auto after = disk.cut(outcome);
    EXPECT_EQ(state(*after, c.path), c.expected) << c.what;
    // The source of the copies must still be whole on the live disk, whatever the action and the
    // cut did.
    EXPECT_EQ(state(live, "/e/src"), kNew) << c.what;
  }
}

TEST(PowerCutDisk, DataCutShortEndsAtABlock) {
  MemoryFileSystem live;
  live.put("/d/old", kOld);
  PowerCutFileSystem disk(live);
  // Creating over the old file starts it from nothing, so what comes back may be only a beginning
  // of kNew and not a mix with the old bytes.
  write(disk.create("/d/old"), kNew);
  std::set<std::size_t> sizes;
  // The seed picks where the data ends. One unflushed write is cut again and again, with enough
  // seeds for each possible end to turn up at least once.
  for (std::uint32_t seed = 0; seed < 40; ++seed) {
    PowerCutFileSystem::Outcome outcome;
    outcome.others = Fate::kCutShort;
    outcome.seed = seed;
    const std::string after(disk.cut(outcome)->view("/d/old"));
    EXPECT_EQ(after, kNew.substr(0, after.size()));
    sizes.insert(after.size());
  }
  EXPECT_EQ(sizes, (std::set<std::size_t>{0, 4096, 8192, 9000}));
}

TEST(PowerCutDisk, AFileKeepsItsNumberAndTheTimeOfTheDataThatCameBack) {
  MemoryFileSystem live;
  live.put("/d/old", kOld);
  PowerCutFileSystem disk(live);
  const files::FileIdentity before = live.identity("/d/old");
  write(disk.open("/d/old"), kNew);
  const files::FileIdentity written = live.identity("/d/old");
  // The number stays the same whichever data returns. The time goes with the data: lost data
  // brings back the time from before the write, while kept or torn data carries the time of the
  // write.
  for (const Fate fate : {Fate::kLost, Fate::kKept, Fate::kTorn}) {
    PowerCutFileSystem::Outcome outcome;
    outcome.others = fate;
    const files::FileIdentity after = disk.cut(outcome)->identity("/d/old");
    EXPECT_EQ(after.id, before.id) << PowerCutFileSystem::fate_name(fate);
    EXPECT_EQ(after.modified, fate == Fate::kLost ? before.modified : written.modified)
        << PowerCutFileSystem::fate_name(fate);
  }
}

}  // namespace
}  // namespace starcz::test
