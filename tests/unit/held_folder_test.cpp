// A folder whose lock we hold (a run's working folder) matches names as any
// other folder does: our own creations, deletions, copies, replacements and
// published files there are seen at once without regard to case, also
// through another spelling of the folder's path; and once the lock is gone,
// changes by others are seen again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/files.h"
#include "support/test_util.h"
#include "test_layers/memory_files.h"

namespace starcz {
namespace {

using files::FileSystem;

// A file system with an empty folder `dir` (ending in "/") and a folder
// `other` beside it.
struct Place {
  FileSystem& fs;
  std::string dir;
  std::string other;
  // Puts a one-byte file into `dir` by a route of its own: straight to disk in the native run,
  // through the memory file system's put() in the other. Steps use it for changes that did not
  // come through the calls under test.
  std::function<void(const std::string& name)> put_behind_our_back;
};

// Closes the file before returning, so no step goes on with its own file still open. Where a case
// variant of the name stands, create() takes that file over and its stored spelling stays, which
// the listings below rely on.
void write(FileSystem& fs, const std::string& path, const std::string& bytes) {
  files::File f = fs.create(path);
  f.write(bytes.data(), bytes.size());
  f.close();
}

// Asks for exactly size() bytes, so leftovers of an earlier, longer content would show in the
// comparison.
std::string read(FileSystem& fs, const std::string& path) {
  files::File f = fs.open(path);
  std::string bytes(static_cast<std::size_t>(f.size()), '\0');
  f.read(bytes.data(), bytes.size());
  return bytes;
}

// One scenario, written against Place alone so that the same check runs on the native and on the
// memory file system; the name goes into the failure trace.
struct Step {
  const char* name;
  std::function<void(const Place&)> check;
};

// Each step starts in a fresh, empty place, so steps may be reordered or added freely. Within a
// step the folder is held as long as the object from hold() lives: dropping an apparently unused
// `held` would let the lock go at once and the step would test an ordinary folder.
const Step kSteps[] = {
    {"a file there before the hold",
     [](const Place& p) {
       // Comes before hold(), so the held folder has to know names it did not see being made.
       p.put_behind_our_back("OLD.DAT");
       const auto held = p.fs.hold(p.dir + ".lock");
       EXPECT_TRUE(p.fs.file_exists(p.dir + "old.dat"));
       write(p.fs, p.dir + "Old.Dat", "new");
       EXPECT_EQ(p.fs.list_plain_files(p.dir), std::vector<std::string>{"OLD.DAT"});
     }},
    {"created, then written under another case",
     [](const Place& p) {
       const auto held = p.fs.hold(p.dir + ".lock");
       // Asked before the file exists on purpose: a "no" that was remembered and not corrected by
       // the create below would fail the next check.
       EXPECT_FALSE(p.fs.file_exists(p.dir + "a.dat"));
       write(p.fs, p.dir + "A.DAT", "first");
       EXPECT_TRUE(p.fs.file_exists(p.dir + "a.dat"));
       write(p.fs, p.dir + "a.dat", "second");
       EXPECT_EQ(p.fs.list_plain_files(p.dir), std::vector<std::string>{"A.DAT"});
       EXPECT_EQ(read(p.fs, p.dir + "A.DAT"), "second");
     }},
    {"deleted",
     [](const Place& p) {
       const auto held = p.fs.hold(p.dir + ".lock");
       write(p.fs, p.dir + "B.DAT", "b");
       EXPECT_TRUE(p.fs.delete_file(p.dir + "b.dat"));
       EXPECT_FALSE(p.fs.file_exists(p.dir + "B.DAT"));
       EXPECT_FALSE(p.fs.file_exists(p.dir + "b.dat"));
       // The deleted name's spelling must be forgotten too: the new file is listed as b.dat, not
       // as the earlier B.DAT.
       write(p.fs, p.dir + "b.dat", "again");
       EXPECT_EQ(p.fs.list_plain_files(p.dir), std::vector<std::string>{"b.dat"});
     }},
    {"copied in and replaced in",
     [](const Place& p) {
       write(p.fs, p.other + "src1", "one");
       write(p.fs, p.other + "src2", "two");
       write(p.fs, p.other + "src3", "three");
       const auto held = p.fs.hold(p.dir + ".lock");
       EXPECT_TRUE(p.fs.copy_file(p.other + "src1", p.dir + "SOUND.BAT"));
       p.fs.replace_file(p.other + "src2", p.dir + "sound.bat");
       p.fs.replace_file(p.other + "src3", p.dir + "STAR.DAT");
       // src1 is still there because copy_file left it in place. STAR.DAT then holds "one" instead
       // of "three" but keeps the spelling it was first given.
       p.fs.replace_file(p.other + "src1", p.dir + "star.dat");
       EXPECT_EQ(p.fs.list_plain_files(p.dir), (std::vector<std::string>{"SOUND.BAT", "STAR.DAT"}));
       EXPECT_EQ(read(p.fs, p.dir + "Sound.Bat"), "two");
       EXPECT_EQ(read(p.fs, p.dir + "Star.Dat"), "one");
     }},
    {"replaced out",
     [](const Place& p) {
       const auto held = p.fs.hold(p.dir + ".lock");
       write(p.fs, p.dir + "GONE.TMP", "x");
       // The source leaves the held folder for one that is not held, so the name must vanish here
       // although the target lies elsewhere.
       p.fs.replace_file(p.dir + "gone.tmp", p.other + "kept");
       EXPECT_FALSE(p.fs.file_exists(p.dir + "gone.tmp"));
       write(p.fs, p.dir + "gone.tmp", "y");
       EXPECT_EQ(p.fs.list_plain_files(p.dir), std::vector<std::string>{"gone.tmp"});
     }},
    {"another spelling of the folder's path",
     [](const Place& p) {
       std::string backslashed = p.dir;
       for (char& c : backslashed) {
         if (c == '/') c = '\\';
       }
       // The hold is taken through the backslashed path while the files are written and looked up
       // through both, so the two spellings must lead to the same folder.
       const auto held = p.fs.hold(backslashed + ".lock");
       write(p.fs, p.dir + "C.DAT", "c");
       EXPECT_TRUE(p.fs.file_exists(backslashed + "c.dat"));
       write(p.fs, backslashed + "c.dat", "again");
       EXPECT_EQ(p.fs.list_plain_files(p.dir), std::vector<std::string>{"C.DAT"});
     }},
    {"released",
     [](const Place& p) {
       {
         const auto held = p.fs.hold(p.dir + ".lock");
         // A miss while the hold is on. If that answer outlived the inner block, the file put
         // there afterwards would stay unseen.
         EXPECT_FALSE(p.fs.file_exists(p.dir + "d.dat"));
       }
       p.put_behind_our_back("D.DAT");
       EXPECT_TRUE(p.fs.file_exists(p.dir + "d.dat"));
     }},
    {"renamed in and published",
     [](const Place& p) {
       const auto held = p.fs.hold(p.dir + ".lock");
       write(p.fs, p.dir + "S.TMP", "s");
       EXPECT_TRUE(p.fs.rename_new(p.dir + "S.TMP", p.dir + "E.DAT"));
       EXPECT_TRUE(p.fs.file_exists(p.dir + "e.dat"));
       write(p.fs, p.dir + "s.tmp", "again");
       // rename_new does not overwrite: E.DAT stands under another case, so it returns false and
       // s.tmp stays, which is why the listing at the end has it.
       EXPECT_FALSE(p.fs.rename_new(p.dir + "s.tmp", p.dir + "e.dat"));
       const auto unnamed = p.fs.create_unnamed(p.dir + ".entry");
       unnamed->file().write("f", 1);
       EXPECT_TRUE(unnamed->publish(p.dir + "F.DAT", [](const files::FileIdentity&) {}));
       EXPECT_TRUE(p.fs.file_exists(p.dir + "f.dat"));
       const auto again = p.fs.create_unnamed(p.dir + ".entry");
       // Publishing refuses a taken name in the same way, here F.DAT published just before; the
       // callback has nothing to do in either call.
       EXPECT_FALSE(again->publish(p.dir + "f.dat", [](const files::FileIdentity&) {}));
       EXPECT_EQ(p.fs.list_plain_files(p.dir), (std::vector<std::string>{"E.DAT", "F.DAT", "s.tmp"}));
     }},
    {"a folder made and removed",
     [](const Place& p) {
       const auto held = p.fs.hold(p.dir + ".lock");
       p.fs.create_folder(p.dir + "Saves");
       // A folder occupies its name for files as well, in any case; after its removal the same
       // name is free for a file.
       EXPECT_EQ(test::code_of([&] { p.fs.create(p.dir + "saves"); }), kAccessDenied);
       EXPECT_TRUE(p.fs.remove_folder(p.dir + "saves"));
       write(p.fs, p.dir + "SAVES", "a file now");
       EXPECT_EQ(p.fs.list_plain_files(p.dir), std::vector<std::string>{"SAVES"});
     }},
    {"a held file and a deletion while unchanged",
     [](const Place& p) {
       const auto held = p.fs.hold(p.dir + ".lock");
       files::File pending = p.fs.create_held(p.dir + "G.TMP");
       pending.close();
       EXPECT_TRUE(p.fs.file_exists(p.dir + "g.tmp"));
       // The identity is taken under one spelling and the deletion asked under another; both must
       // mean the same file.
       EXPECT_TRUE(p.fs.delete_if_unchanged(p.dir + "g.tmp", p.fs.identity(p.dir + "G.TMP")));
       EXPECT_FALSE(p.fs.file_exists(p.dir + "g.tmp"));
     }},
};

TEST(HeldFolder, TheNativeFileSystemSeesOurOwnChanges) {
  for (const Step& step : kSteps) {
    test::TempDir tmp;
    test::fs::create_directory(tmp.path() / "work");
    test::fs::create_directory(tmp.path() / "other");
    // The lambda writes through the test helper, past files::native(). It refers to this round's
    // `tmp`, so `place` must not outlive the loop body.
    const Place place{files::native(), tmp.dir() + "work/", tmp.dir() + "other/",
                      [&](const std::string& name) { test::write_bytes(tmp.path() / "work" / name, "x"); }};
    SCOPED_TRACE(step.name);
    step.check(place);
  }
}

TEST(HeldFolder, TheMemoryFileSystemSeesOurOwnChanges) {
  for (const Step& step : kSteps) {
    // A new file system for each step, as the native test has a new temporary folder.
    files::MemoryFileSystem memory;
    memory.make_folder("/pkg/work");
    memory.make_folder("/pkg/other");
    const Place place{memory, "/pkg/work/", "/pkg/other/",
                      [&](const std::string& name) { memory.put("/pkg/work/" + name, "x"); }};
    SCOPED_TRACE(step.name);
    step.check(place);
  }
}

}  // namespace
}  // namespace starcz
