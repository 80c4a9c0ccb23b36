// The in-memory file system keeps the POSIX backend's rules: error codes,
// names without regard to ASCII case, the read-only bit, a full disk as short
// writes, hidden names, both transfer forms and the atomic replace.
#include "test_layers/memory_files.h"

#include <gtest/gtest.h>

#include <functional>

#include "shell/folder_model.h"
#include "support/test_util.h"

namespace starcz::files {
namespace {

using test::code_of;

#ifdef _WIN32
// The one code in the table below that depends on the platform; the other rows expect the same
// number everywhere.
constexpr int kSeekBeforeStart = 131;
#else
constexpr int kSeekBeforeStart = 22;  // EINVAL
#endif

// game/data/star.dat, game/STAR.EXE (read-only), game/readme.txt, game/sub/,
// game/.hidden, and an empty folder.
class MemoryFiles : public ::testing::Test {
 protected:
  // put() makes the folders on the way, so /game and /game/data need no make_folder. The sizes
  // matter to the quota test: star.dat and readme.txt have 7 bytes each.
  void SetUp() override {
    fs.put("/game/data/star.dat", "archive");
    fs.put("/game/STAR.EXE", "MZ-exe");
    fs.set_read_only("/game/STAR.EXE", true);
    fs.put("/game/readme.txt", "read me");
    fs.put("/game/.hidden", "secret");
    fs.make_folder("/game/sub");
    fs.make_folder("/empty");
  }
  // gtest builds the fixture anew for each test, so changes in one test do not reach another.
  MemoryFileSystem fs;
};

TEST_F(MemoryFiles, ErrorCodesAreThoseOfThePosixBackend) {
  // The rows follow a pattern: 2 for a missing file, 3 for a missing folder or a file used as one,
  // 5 for a name that is there but may not be written or is a folder.
  const struct {
    const char* what;
    std::function<void(MemoryFileSystem&)> action;
    int code;
  } cases[] = {
      {"open a missing file", [](MemoryFileSystem& f) { f.open("/game/missing.dat"); }, 2},
      {"open_text a missing file", [](MemoryFileSystem& f) { f.open_text("/game/missing.txt"); }, 2},
      {"open in a missing folder", [](MemoryFileSystem& f) { f.open("/game/nodir/x.dat"); }, 3},
      {"create in a missing folder", [](MemoryFileSystem& f) { f.create("/game/nodir/x.dat"); }, 3},
      {"a file used as a folder", [](MemoryFileSystem& f) { f.open("/game/readme.txt/x"); }, 3},
      {"open a read-only file", [](MemoryFileSystem& f) { f.open("/game/star.exe"); }, 5},
      {"create over a read-only file", [](MemoryFileSystem& f) { f.create("/game/star.exe"); }, 5},
      {"open a folder", [](MemoryFileSystem& f) { f.open("/game/sub"); }, 5},
      {"open_text a folder", [](MemoryFileSystem& f) { f.open_text("/game/sub"); }, 5},
      {"create over a folder", [](MemoryFileSystem& f) { f.create("/game/sub"); }, 5},
      {"list a missing folder", [](MemoryFileSystem& f) { f.list_plain_files("/nodir"); }, 3},
      {"replace from a missing file", [](MemoryFileSystem& f) { f.replace_file("/game/x.tmp", "/game/y"); },
       2},
      {"replace onto a read-only file",
       [](MemoryFileSystem& f) { f.replace_file("/game/readme.txt", "/game/star.exe"); }, 5},
      {"replace into a missing folder",
       [](MemoryFileSystem& f) { f.replace_file("/game/readme.txt", "/nodir/y"); }, 3},
      {"seek before the start", [](MemoryFileSystem& f) { f.open("/game/readme.txt").seek(-1); },
       kSeekBeforeStart},
      {"read beyond the end",
       [](MemoryFileSystem& f) {
         // The file has 7 bytes and 20 are asked for. read() wants them all and fails, unlike
         // read_some(), which returns what there is.
         char buffer[20];
         f.open("/game/readme.txt").read(buffer, sizeof buffer);
       },
       100},
  };
  // All rows share one file system, so a failed action must leave it unchanged; later rows still
  // need readme.txt, for example.
  for (const auto& c : cases) EXPECT_EQ(code_of([&] { c.action(fs); }), c.code) << c.what;
}

TEST_F(MemoryFiles, NamesAreMatchedWithoutRegardToAsciiCase) {
  EXPECT_EQ(fs.content("/GAME/Data/STAR.dat"), "archive");
  EXPECT_TRUE(fs.file_exists("\\game\\DATA\\star.DAT"));
  // path() gives the spelling the file was stored with, not the one it was opened by.
  EXPECT_EQ(fs.open("/Game/ReadMe.TXT").path(), "/game/readme.txt");
  // A file created where a case variant stands takes that name: one file, not two.
  fs.create("/game/README.TXT").write("new", 3);
  EXPECT_EQ(fs.list_plain_files("/game"), (std::vector<std::string>{"STAR.EXE", "readme.txt"}));
  EXPECT_EQ(fs.content("/game/readme.txt"), "new");
  // The first copy sets the stored spelling COPY.txt; the second one, to copy.TXT, only changes
  // the content.
  EXPECT_TRUE(fs.copy_file("/game/readme.txt", "/game/Sub/COPY.txt"));
  EXPECT_TRUE(fs.copy_file("/game/data/star.dat", "/game/sub/copy.TXT"));
  EXPECT_EQ(fs.all_files("/game/sub"), std::vector<std::string>{"COPY.txt"});
  EXPECT_EQ(fs.content("/game/sub/copy.txt"), "archive");
  // Bytes above 127 are names as they stand.
  fs.put(
      "/game/\xc8"
      "ESKY",
      "cz");
  // C8 and E8 differ by 20 hex, just as an ASCII capital and its small letter do, yet must not
  // match; only the letters after them are folded. The literal is split because the following "e"
  // would otherwise be read as part of the hex escape.
  EXPECT_FALSE(
      fs.file_exists("/game/\xe8"
                     "esky"));
  EXPECT_TRUE(
      fs.file_exists("/game/\xc8"
                     "esky"));
}

TEST_F(MemoryFiles, DotsAndSeparatorsResolveByName) {
  EXPECT_EQ(fs.content("/game/sub/../data/./star.dat"), "archive");
  // Repeated separators of either kind count as one, also at the start of the path.
  EXPECT_EQ(fs.content("//game\\\\data//star.dat"), "archive");
  EXPECT_TRUE(fs.folder_exists("/game/data/"));
  EXPECT_FALSE(fs.folder_exists("/game/readme.txt"));
  EXPECT_FALSE(fs.folder_exists(""));
  EXPECT_FALSE(fs.file_exists("/game/sub"));
}

TEST_F(MemoryFiles, TheReadOnlyBitRefusesWritingAndDeleting) {
  // open() on this file fails with code 5 because it opens for writing too; open_text() only
  // reads, so the bit does not stand in its way.
  EXPECT_EQ(fs.open_text("/game/star.exe").size(), 6) << "reading is allowed";
  EXPECT_FALSE(fs.delete_file("/game/star.exe"));
  EXPECT_FALSE(fs.copy_file("/game/readme.txt", "/game/star.exe"));
  EXPECT_EQ(fs.content("/game/star.exe"), "MZ-exe");
  // A copy carries the source's bit, as CopyFile does.
  EXPECT_TRUE(fs.copy_file("/game/star.exe", "/game/sub/star.exe"));
  EXPECT_TRUE(fs.read_only("/game/sub/star.exe"));
  // Clears the bit of this file alone; it is the bit that stopped the first deletion, so the same
  // call now succeeds.
  fs.set_read_only("/game/star.exe", false);
  EXPECT_TRUE(fs.delete_file("/game/star.exe"));
  EXPECT_FALSE(fs.delete_file("/game/star.exe")) << "already gone";
  EXPECT_FALSE(fs.delete_file("/game/sub")) << "a folder is no file";
}

TEST_F(MemoryFiles, ListingsShowPlainFilesAndFoldersButNoHiddenNames) {
  // A hidden folder beside the hidden file, since files and subfolders are listed by different
  // functions and both must leave such names out.
  fs.make_folder("/game/.config");
  fs.make_folder("/game/Alpha");
  EXPECT_EQ(fs.list_plain_files("/game"), (std::vector<std::string>{"STAR.EXE", "readme.txt"}));
  EXPECT_EQ(shown_subfolders(fs, "/game", PathStyle::Posix).plain,
            (std::vector<std::string>{"Alpha", "data", "sub"}));
  EXPECT_TRUE(fs.list_plain_files("/empty").empty());
  EXPECT_EQ(fs.content("/game/.hidden"), "secret") << "hidden, not gone";
}

TEST_F(MemoryFiles, AFullDiskMakesWritesShort) {
  // Leaves room for exactly 4 more bytes: of "abcdef" only "abcd" fits, and the next byte gets
  // nothing. write_some() reports the short count, while write() turns it into error 101.
  fs.set_quota(fs.used() + 4);
  File f = fs.create("/game/new.dat");
  EXPECT_EQ(f.write_some("abcdef", 6), 4u);
  EXPECT_EQ(f.write_some("g", 1), 0u);
  EXPECT_EQ(code_of([&] { f.write("g", 1); }), 101);
  EXPECT_EQ(fs.content("/game/new.dat"), "abcd");
  // Bytes inside a file need no room, and a deleted file gives its room back.
  File exe = fs.open("/game/readme.txt");
  // Overwrites 4 of the 7 bytes, so the file does not grow and the full disk does not matter.
  exe.write("READ", 4);
  EXPECT_EQ(fs.content("/game/readme.txt"), "READ me");
  EXPECT_FALSE(fs.copy_file("/game/readme.txt", "/game/copy.txt")) << "no room for the copy";
  // Frees the 7 bytes of "archive", just what the copy of the 7-byte readme.txt needs.
  EXPECT_TRUE(fs.delete_file("/game/data/star.dat"));
  EXPECT_TRUE(fs.copy_file("/game/readme.txt", "/game/copy.txt"));
  // A file deleted while open no longer counts: it may grow beyond the quota.
  File open = fs.open("/game/copy.txt");
  EXPECT_TRUE(fs.delete_file("/game/copy.txt"));
  // Position 7 is the end of the deleted copy. Its own 7 bytes at most came free, so all 10 can be
  // written only if the file is outside the quota.
  open.seek(7);
  EXPECT_EQ(open.write_some("0123456789", 10), 10u);
}

TEST_F(MemoryFiles, WritesPastTheEndLeaveZerosInTheGap) {
  File f = fs.create("/game/gap.dat");
  // Seeking past the end is allowed and the file is still empty here; the write that follows
  // creates the five zeros.
  f.seek(5);
  f.write("ab", 2);
  EXPECT_EQ(fs.content("/game/gap.dat"), std::string(5, '\0') + "ab");
  // The file has 7 bytes, so X replaces the "b" at offset 6 and YZ is appended, which makes 9. The
  // position then equals the size, and eof() is true without a failed read.
  f.seek(6);
  f.write("XYZ", 3);  // over the end: one byte inside, two appended
  EXPECT_EQ(fs.content("/game/gap.dat"), std::string(5, '\0') + "aXYZ");
  EXPECT_EQ(fs.view("/game/gap.dat").size(), 9u);
  EXPECT_EQ(f.position(), 9);
  EXPECT_TRUE(f.eof());
}

TEST_F(MemoryFiles, AShortReadKeepsTheRestOfTheBuffer) {
  File f = fs.open("/game/readme.txt");
  // Two of the 7 bytes remain, so four of the six places in the buffer must keep their dashes.
  f.seek(5);
  char buffer[6] = {'-', '-', '-', '-', '-', '-'};
  EXPECT_EQ(f.read_some(buffer, sizeof buffer), 2u);
  EXPECT_EQ(std::string(buffer, 6), "me----");
  f.seek(100);
  EXPECT_EQ(f.read_some(buffer, sizeof buffer), 0u) << "beyond the end is allowed and reads nothing";
}

TEST_F(MemoryFiles, ReplaceMovesTheFileWholeAndOpenFilesAreCounted) {
  {
    File temp = fs.create("/game/data/star.dat.tmp");
    temp.write("new archive", 11);
    EXPECT_EQ(fs.open_files(), 1);
  }
  EXPECT_EQ(fs.open_files(), 0);
  // Has to be opened before the replace: it shows that the old content lives on for a reader while
  // the name already leads to the new one.
  File reader = fs.open("/game/data/STAR.DAT");
  // The temporary name disappears and the target's stored spelling, star.dat, wins over the
  // STAR.DAT given here.
  fs.replace_file("/game/data/star.dat.tmp", "/game/data/STAR.DAT");
  EXPECT_EQ(fs.all_files("/game/data"), std::vector<std::string>{"star.dat"}) << "the target keeps its name";
  EXPECT_EQ(fs.content("/game/data/star.dat"), "new archive");
  char old[7];
  reader.read(old, sizeof old);
  EXPECT_EQ(std::string(old, 7), "archive") << "a file open before the replace keeps the old bytes";
}

}  // namespace
}  // namespace starcz::files
