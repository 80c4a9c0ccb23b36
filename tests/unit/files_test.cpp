// The POSIX file layer on the real disk: error codes from real situations,
// both transfer forms, Windows-style names and read-only files, listing,
// copying, replacing and the pending file. POSIX rules only, so not on Win32.
#ifndef _WIN32
#include "files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

#include "files/host.h"
#include "support/test_util.h"

namespace starcz::files {
namespace {

using test::code_of;
using test::read_bytes;
using test::set_read_only;
using test::TempDir;
using test::write_bytes;
using test::fs::path;

// Every name in the folder, hidden ones and folders included.
std::set<std::string> names_in(const path& folder) {
  // A set makes the comparison independent of the order the system lists in, and comparing whole
  // sets also catches a temporary file left behind.
  std::set<std::string> names;
  for (const auto& entry : test::fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// Each case provokes one error in a folder holding plain.txt, the read-only ro.dat and the folder
// sub. A missing last name gives 2, a missing folder or a file in a folder's place 3, and a
// refused access 5.
TEST(FileErrors, CodesAndTextsFromRealSituations) {
  const struct {
    const char* name;
    std::function<void(const std::string& dir)> action;
    int code;
    const char* text;
  } cases[] = {
      {"open a missing file", [](const std::string& d) { native().open(d + "missing.dat"); }, 2,
       "File not found"},
      {"open_text a missing file", [](const std::string& d) { native().open_text(d + "missing.txt"); }, 2,
       "File not found"},
      {"open in a missing folder", [](const std::string& d) { native().open(d + "nodir/x.dat"); }, 3,
       "Invalid filename"},
      {"create in a missing folder", [](const std::string& d) { native().create(d + "nodir/x.dat"); }, 3,
       "Invalid filename"},
      {"a file used as a folder", [](const std::string& d) { native().open(d + "plain.txt/x"); }, 3,
       "Invalid filename"},
      {"open a read-only file", [](const std::string& d) { native().open(d + "ro.dat"); }, 5,
       "File access denied"},
      {"create over a read-only file", [](const std::string& d) { native().create(d + "ro.dat"); }, 5,
       "File access denied"},
      {"open a folder", [](const std::string& d) { native().open(d + "sub"); }, 5, "File access denied"},
      {"open_text a folder", [](const std::string& d) { native().open_text(d + "sub"); }, 5,
       "File access denied"},
      {"create over a folder", [](const std::string& d) { native().create(d + "sub"); }, 5,
       "File access denied"},
      {"read beyond the end",
       [](const std::string& d) {
         // The file has 5 bytes and 10 are wanted, so the full form of read must raise 100 instead
         // of returning a short count.
         File f = native().open(d + "plain.txt");
         char buffer[10];
         f.read(buffer, sizeof buffer);
       },
       100, "Read beyond end of file"},
      {"seek before the start", [](const std::string& d) { native().open(d + "plain.txt").seek(-1); }, 22,
       "I/O error 22"},
      {"list a missing folder", [](const std::string& d) { native().list_plain_files(d + "nodir/"); }, 3,
       "Invalid filename"},
      {"list a file", [](const std::string& d) { native().list_plain_files(d + "plain.txt"); }, 3,
       "Invalid filename"},
      {"replace from a missing file",
       [](const std::string& d) { native().replace_file(d + "missing", d + "plain.txt"); }, 2,
       "File not found"},
      {"replace onto a read-only file",
       [](const std::string& d) { native().replace_file(d + "plain.txt", d + "ro.dat"); }, 5,
       "File access denied"},
      {"replace into a missing folder",
       [](const std::string& d) { native().replace_file(d + "plain.txt", d + "nodir/x"); }, 3,
       "Invalid filename"},
  };
  for (const auto& c : cases) {
    // A new folder for each case, because several actions would overwrite or move plain.txt if the
    // expected error did not come.
    TempDir tmp;
    write_bytes(tmp.path() / "plain.txt", "12345");
    write_bytes(tmp.path() / "ro.dat", "kept");
    set_read_only(tmp.path() / "ro.dat", true);
    test::fs::create_directory(tmp.path() / "sub");
    try {
      c.action(tmp.dir());
      // Reached only when the action raised nothing. It records the failure without leaving the
      // loop, so the later cases still run.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.code(), c.code) << c.name;
      EXPECT_STREQ(e.what(), c.text) << c.name;
    }
    // A failure leaves what was there.
    EXPECT_EQ(read_bytes(tmp.path() / "plain.txt"), "12345") << c.name;
    // The create and replace cases aim at this file, so an emptied or exchanged ro.dat would show
    // here even when the error code was right.
    EXPECT_EQ(read_bytes(tmp.path() / "ro.dat"), "kept") << c.name;
  }
}

TEST(FileErrors, TooManyOpenFilesIsCodeFour) {
  TempDir tmp;
  write_bytes(tmp.path() / "a.dat", "x");
  // A low limit in a child of its own, so that the test runner keeps its own.
  const int code = test::exit_code_in_child([&] {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // The loop below tries 64 opens, twice the limit, so one of them has to fail however few
    // descriptors the child already holds.
    limit.rlim_cur = 32;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 3;
    // Keeping the File objects in a vector keeps their descriptors in use. Dropped at once, they
    // would be closed and the limit never reached.
    std::vector<File> open;
    try {
      for (int i = 0; i < 64; ++i) open.push_back(native().open(tmp.dir() + "a.dat"));
    } catch (const EInOutError& e) {
      open.clear();  // the sanitizer's own checks need a free descriptor
      // The child reports through its exit code: 0 for the right code and text, 1 for another
      // error, 2 when all 64 opens worked, 3 when the limit could not be lowered.
      return e.code() == 4 && std::string(e.what()) == "Too many open files" ? 0 : 1;
    }
    return 2;
  });
  ASSERT_GE(code, 0);
  if (code == 3) GTEST_SKIP() << "cannot lower the open-file limit";
  EXPECT_EQ(code, 0);
}

TEST(FileTransfer, FullAndCountedForms) {
  TempDir tmp;
  const std::string name = tmp.dir() + "f.bin";
  {
    File f = native().create(name);
    f.write("abcdef", 6);
    // The counted form returns how many bytes went out. Together with the six before, the position
    // and the size are both 8, which is why eof() holds straight after writing.
    EXPECT_EQ(f.write_some("gh", 2), 2u);
    EXPECT_EQ(f.position(), 8);
    EXPECT_EQ(f.size(), 8);
    EXPECT_TRUE(f.eof());
    f.close();
    EXPECT_FALSE(f.is_open());
  }
  File f = native().open(name);
  EXPECT_FALSE(f.eof());
  char head[3] = {};
  f.read(head, 3);
  EXPECT_EQ(std::string(head, 3), "abc");
  EXPECT_EQ(f.position(), 3);

  // A short counted read is no error and keeps what it did not fill.
  char rest[8];
  std::memset(rest, '*', sizeof rest);
  // Three of the eight bytes are read, so five remain. They fill the front of the buffer and the
  // last three stars must survive.
  EXPECT_EQ(f.read_some(rest, sizeof rest), 5u);
  EXPECT_EQ(std::string(rest, 8), "defgh***");
  EXPECT_TRUE(f.eof());
  // At the end the counted form answers 0 without an error and leaves the position at 8, so a
  // reading loop can stop on 0.
  EXPECT_EQ(f.read_some(rest, sizeof rest), 0u);
  EXPECT_EQ(f.position(), 8);

  // The full form fails at the end, and also keeps the unfilled part.
  f.seek(6);
  std::memset(rest, '*', sizeof rest);
  // From position 6 only "gh" is left. The error 100 comes although two bytes were delivered, so a
  // caller may find part of the data in its buffer.
  EXPECT_EQ(code_of([&] { f.read(rest, 4); }), 100);
  EXPECT_EQ(std::string(rest, 4), "gh**");
}

TEST(FileTransfer, SeekBeyondTheEndThenWriteExtends) {
  TempDir tmp;
  write_bytes(tmp.path() / "f.bin", "ab");
  {
    File f = native().open(tmp.dir() + "f.bin");
    f.seek(5);
    EXPECT_EQ(f.position(), 5);
    // Position 5 lies beyond the size of 2, so eof() has to hold past the end as well, not only
    // exactly at it.
    EXPECT_TRUE(f.eof());
    EXPECT_EQ(f.size(), 2);  // seeking alone does not grow the file
    // One byte written at offset 5 makes the size 6, and the gap at offsets 2 to 4 reads as zero
    // bytes.
    f.write("z", 1);
    EXPECT_EQ(f.size(), 6);
    f.close();
  }
  // The length is given because the expected bytes contain zeros. Without it the string would end
  // after "ab".
  EXPECT_EQ(read_bytes(tmp.path() / "f.bin"), std::string("ab\0\0\0z", 6));
}

TEST(FileTransfer, CreateEmptiesAnExistingFileAndOpenNeverCreates) {
  TempDir tmp;
  write_bytes(tmp.path() / "f.bin", "old content");
  native().create(tmp.dir() + "f.bin").close();
  EXPECT_EQ(read_bytes(tmp.path() / "f.bin"), "");
  EXPECT_EQ(code_of([&] { native().open(tmp.dir() + "new.bin"); }), 2);
  // Besides the error 2, nothing may appear on the disk: open has no side effect when it fails.
  EXPECT_FALSE(test::fs::exists(tmp.path() / "new.bin"));
}

TEST(FileTransfer, OpenTextReadsAReadOnlyFile) {
  TempDir tmp;
  write_bytes(tmp.path() / "list.txt", "line\r\n");
  set_read_only(tmp.path() / "list.txt", true);
  File f = native().open_text(tmp.dir() + "list.txt");
  char buffer[6];
  f.read(buffer, 6);
  EXPECT_EQ(std::string(buffer, 6), "line\r\n");  // bytes as they are
  // A file from open_text is for reading only. Any error will do here, so the code itself is not
  // compared.
  EXPECT_NE(code_of([&] { f.write("x", 1); }), 0);
}

TEST(FileTransfer, MovedFileKeepsItsHandle) {
  TempDir tmp;
  File a = native().create(tmp.dir() + "f.bin");
  a.write("xy", 2);
  File b = std::move(a);
  // The moved-from object must give up the descriptor, or both would close it. The position
  // travels along, so the next write goes on at 2 and the file ends up as "xyz".
  EXPECT_FALSE(a.is_open());
  EXPECT_TRUE(b.is_open());
  EXPECT_EQ(b.position(), 2);
  b.write("z", 1);
  b.close();
  EXPECT_EQ(read_bytes(tmp.path() / "f.bin"), "xyz");
}

// Each component is looked up on its own: the exact name wins, else the first variant in byte
// order. Of Star.dat, sTAR.dat and STAR.dat that is STAR.dat, since S (0x53) sorts before s and T
// (0x54) before t. The literals with \xC8 and \xE8 are split because the letter after them would
// be read as another hex digit.
TEST(FileNames, CaseBlindLookupOfEveryComponent) {
  const struct {
    const char* name;
    // Rows with two spellings of one name need a disk that keeps both.
    std::vector<const char*> on_disk;
    const char* asked;
    // A nullptr says that the lookup must find nothing: file_exists is false and open fails with
    // 2.
    const char* found;
  } cases[] = {
      {"exact name first", {"star.dat", "STAR.DAT"}, "STAR.DAT", "STAR.DAT"},
      {"exact name first, lower", {"STAR.DAT", "star.dat"}, "star.dat", "star.dat"},
      {"variant found", {"STAR.DAT"}, "star.dat", "STAR.DAT"},
      {"first variant in byte order", {"Star.dat", "sTAR.dat", "STAR.dat"}, "star.DAT", "STAR.dat"},
      {"backslash separators", {"DATA/STAR.DAT"}, "data\\star.dat", "DATA/STAR.DAT"},
      {"doubled separators", {"DATA/STAR.DAT"}, "DATA//\\STAR.DAT", "DATA/STAR.DAT"},
      {"folders case-blind", {"Game/Data/x.bin"}, "GAME/DATA/X.BIN", "Game/Data/x.bin"},
      {"folder variant, file exact", {"DATA/star.dat"}, "data/star.dat", "DATA/star.dat"},
      {"folder variant, then the exact name first",
       {"DATA/star.dat", "DATA/STAR.DAT"},
       "data/star.dat",
       "DATA/star.dat"},
      {"only ASCII letters fold",
       {"\xC8"
        "ES.txt"},
       "\xE8"
       "es.txt",
       nullptr},
      {"no letters to fold", {"123.456"}, "123.456", "123.456"},
  };
  for (const auto& c : cases) {
    TempDir tmp;
    for (const char* name : c.on_disk) {
      test::fs::create_directories((tmp.path() / name).parent_path());
      // Each file contains its own name, so what is read from it tells which of the variants was
      // really opened.
      write_bytes(tmp.path() / name, name);
    }
    const std::string asked = tmp.dir() + c.asked;
    if (c.found == nullptr) {
      EXPECT_FALSE(native().file_exists(asked)) << c.name;
      EXPECT_EQ(code_of([&] { native().open(asked); }), 2) << c.name;
      continue;
    }
    EXPECT_TRUE(native().file_exists(asked)) << c.name;
    File f = native().open(asked);
    // The path of an open file is the resolved one, with the names as on the disk and single
    // forward slashes: "DATA//\STAR.DAT" comes out as "DATA/STAR.DAT".
    EXPECT_EQ(f.path(), tmp.dir() + c.found) << c.name;
    char buffer[64] = {};
    // One byte less than the zeroed buffer holds, so the text always ends in a zero for the
    // comparison below.
    f.read_some(buffer, sizeof buffer - 1);
    EXPECT_STREQ(buffer, c.found) << c.name;
  }
}

TEST(FileNames, RelativePathWithBackslash) {
  TempDir tmp;
  test::fs::create_directory(tmp.path() / "DATA");
  write_bytes(tmp.path() / "DATA" / "STAR.DAT", "archive");
  const path before = test::fs::current_path();
  // The current folder belongs to the whole process. It is put back before the first check, and
  // the open stands in a try block so that an error cannot skip the way back.
  test::fs::current_path(tmp.path());
  const bool exists = native().file_exists("data\\star.dat");
  std::string resolved;
  try {
    resolved = native().open("data\\star.dat").path();
  } catch (const EInOutError&) {
  }
  test::fs::current_path(before);
  EXPECT_TRUE(exists);
  // A relative question gives a relative answer, and an empty string here means that the open
  // failed.
  EXPECT_EQ(resolved, "DATA/STAR.DAT");
}

// Whatever changes the folder behind the layer's back is seen at the next lookup.
TEST(FileNames, ChangesBehindTheLayersBackAreSeen) {
  TempDir tmp;
  const path data = tmp.path() / "data";
  test::fs::create_directory(data);
  const std::string asked = tmp.dir() + "data/entry.dat";
  // This miss comes first on purpose: a layer that remembered it would not see the file made in
  // the first step.
  EXPECT_FALSE(native().file_exists(asked));

  // The steps build on one another, so their order matters. When Entry.dat joins ENTRY.DAT the
  // answer stays ENTRY.DAT, as N (0x4E) sorts before n (0x6E), and only the deletion of ENTRY.DAT
  // brings Entry.dat forward.
  const struct {
    const char* name;
    std::function<void()> change;
    const char* found;  // nullptr: nothing found
  } steps[] = {
      {"created", [&] { write_bytes(data / "ENTRY.DAT", "x"); }, "ENTRY.DAT"},
      {"earlier variant added", [&] { write_bytes(data / "Entry.dat", "x"); }, "ENTRY.DAT"},
      {"first variant deleted", [&] { test::fs::remove(data / "ENTRY.DAT"); }, "Entry.dat"},
      {"renamed", [&] { test::fs::rename(data / "Entry.dat", data / "ENTRY.dat"); }, "ENTRY.dat"},
      {"moved away", [&] { test::fs::rename(data / "ENTRY.dat", tmp.path() / "away.dat"); }, nullptr},
      {"moved in", [&] { test::fs::rename(tmp.path() / "away.dat", data / "eNTRY.DAT"); }, "eNTRY.DAT"},
      {"folder replaced",
       [&] {
         // The path stays the same but names another folder afterwards. Anything tied to the old
         // folder would lead to a file that now lies under "old".
         test::fs::rename(data, tmp.path() / "old");
         test::fs::create_directory(data);
         write_bytes(data / "EnTrY.DaT", "x");
       },
       "EnTrY.DaT"},
      {"folder removed", [&] { test::fs::remove_all(data); }, nullptr},
  };
  for (const auto& step : steps) {
    step.change();
    if (step.found == nullptr) {
      EXPECT_FALSE(native().file_exists(asked)) << step.name;
      continue;
    }
    // Stops the test at a miss, since the open below would raise an error and later steps depend
    // on this state anyway.
    ASSERT_TRUE(native().file_exists(asked)) << step.name;
    EXPECT_EQ(native().open(asked).path(), tmp.dir() + "data/" + step.found) << step.name;
  }
}

TEST(FileNames, AForkedChildDoesNotBlindItsParent) {
  TempDir tmp;
  EXPECT_FALSE(native().file_exists(tmp.dir() + "a.dat"));  // the parent has looked at the folder
  EXPECT_EQ(test::exit_code_in_child([&] {
              // The file is made by another process, under an upper-case name. What the parent
              // learnt before the fork must not hide it.
              native().create(tmp.dir() + "A.DAT").close();
              return native().file_exists(tmp.dir() + "a.dat") ? 0 : 1;
            }),
            0);
  EXPECT_TRUE(native().file_exists(tmp.dir() + "a.dat"));
  // Creating under the other spelling has to end up in the child's file, so the folder still holds
  // the one name A.DAT.
  native().create(tmp.dir() + "a.dat").close();
  EXPECT_EQ(names_in(tmp.path()), (std::set<std::string>{"A.DAT"}));
}

TEST(FileNames, ANameMadeInABigFolderIsFoundInAnyCase) {
  // The look-up reads the folder each time: a name made after thousands of
  // others, by another program, is found at once.
  const int others = 17000;
  TempDir tmp;
  EXPECT_FALSE(native().file_exists(tmp.dir() + "last.dat"));
  for (int i = 0; i < others; ++i) {
    const std::string name = (tmp.path() / ("f" + std::to_string(i))).string();
    // Plain system calls stand in for the other program, so the layer has no part in making these
    // files and cannot take note of them.
    const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  write_bytes(tmp.path() / "LAST.DAT", "x");
  EXPECT_TRUE(native().file_exists(tmp.dir() + "last.dat"));
}

// Every way of writing a file onto a name takes the name of an existing case
// variant instead of making a second file.
TEST(FileNames, WrittenFileTakesTheVariantsName) {
  // The asked names differ from SOUND.BAT in case only. Sources lie in the folder src, so the top
  // folder must end with exactly SOUND.BAT and src: a second spelling or a forgotten temporary
  // file breaks the comparison.
  const struct {
    const char* name;
    std::function<void(const std::string& dir)> write;
  } cases[] = {
      {"create",
       [](const std::string& d) {
         File f = native().create(d + "sound.bat");
         f.write("new", 3);
         f.close();
       }},
      {"copy_file",
       [](const std::string& d) { EXPECT_TRUE(native().copy_file(d + "src/new.bin", d + "sound.bat")); }},
      {"replace_file",
       [](const std::string& d) { native().replace_file(d + "src/new.bin", d + "Sound.Bat"); }},
      {"PendingFile",
       [](const std::string& d) {
         PendingFile p(native(), d + "sound.bat");
         p.file().write("new", 3);
         p.commit();
       }},
  };
  for (const auto& c : cases) {
    TempDir tmp;
    write_bytes(tmp.path() / "SOUND.BAT", "old content");
    test::fs::create_directory(tmp.path() / "src");
    write_bytes(tmp.path() / "src" / "new.bin", "new");
    c.write(tmp.dir());
    EXPECT_EQ(names_in(tmp.path()), (std::set<std::string>{"SOUND.BAT", "src"})) << c.name;
    // The new content is shorter than the old one, so a tail of "old content" would show a file
    // that was overwritten but not emptied.
    EXPECT_EQ(read_bytes(tmp.path() / "SOUND.BAT"), "new") << c.name;
  }
}

TEST(FileNames, PendingTempTakesAStaleVariant) {
  TempDir tmp;
  write_bytes(tmp.path() / "STAR.DAT.TMP", "stale");
  PendingFile p(native(), tmp.dir() + "STAR.DAT");
  // The temporary name is the target's with ".tmp" added. Here the folder already lists that name
  // as STAR.DAT.TMP, and the pending file takes this spelling instead of making a second file.
  EXPECT_EQ(p.temp_path(), tmp.dir() + "STAR.DAT.TMP");
}

TEST(ListedPath, FromTheCurrentFolder) {
  TempDir tmp;
  test::fs::create_directory(tmp.path() / "DATA");
  write_bytes(tmp.path() / "DATA" / "STAR.DAT", "archive");
  const path before = test::fs::current_path();
  test::fs::current_path(tmp.path());
  const std::string relative = native().listed_path("data\\star.dat");
  const std::string dotted = native().listed_path("./Data/../data/Star.Dat");
  test::fs::current_path(before);
  // Unlike the path of an opened file, listed_path keeps the backslash it was given. It corrects
  // the names and leaves separators and dots alone.
  EXPECT_EQ(relative, "DATA\\STAR.DAT");
  EXPECT_EQ(dotted, "./DATA/../DATA/STAR.DAT");
}

// A folder that may be passed through but not read: its names keep the
// spelling given, and so does everything below them.
TEST(ListedPath, BelowAFolderThatCannotBeReadTheSpellingIsKept) {
  TempDir tmp;
  test::fs::create_directories(tmp.path() / "LOCKED" / "INNER");
  write_bytes(tmp.path() / "LOCKED" / "INNER" / "FILE.TXT", "x");
  // Execute without read lets a known name below be reached but not listed. Both the owner's and
  // the others' bit are set, as the child looks either as the owner or as nobody.
  test::fs::permissions(tmp.path() / "LOCKED", test::fs::perms::owner_exec | test::fs::perms::others_exec);
  // The change of user cannot be undone, so it happens in a child. The group goes first, since a
  // process that has given up root may no longer change it. Code 2 means the change failed, 3 that
  // the folder is not in the wanted state, and 1 a wrong spelling.
  const int code = test::exit_code_in_child([&] {
    // Root reads any folder: the child looks as nobody.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 2;
    DIR* readable = ::opendir((tmp.dir() + "LOCKED").c_str());
    const bool unreadable = readable == nullptr;
    if (readable != nullptr) ::closedir(readable);
    // Asked with the exact names, because a search for another case would have to read the folder.
    const bool passable = native().file_exists(tmp.dir() + "LOCKED/INNER/FILE.TXT");
    if (!unreadable || !passable) return 3;
    // LOCKED is corrected, since the folder above it can be read. "inner" and "file.txt" stay as
    // asked although INNER and FILE.TXT exist.
    return native().listed_path(tmp.dir() + "locked/inner/file.txt") == tmp.dir() + "LOCKED/inner/file.txt"
               ? 0
               : 1;
  });
  // Read and write permission come back before the result is judged, so the temporary folder can
  // be cleared away on every path out of the test, the skip included.
  test::fs::permissions(tmp.path() / "LOCKED", test::fs::perms::owner_all);
  if (code == 3) GTEST_SKIP() << "the folder could not be made unreadable yet passable";
  EXPECT_EQ(code, 0);
}

// Two names of one file that differ in case only, as hard links on a
// case-sensitive disk: the file open under one of them, a replace or copy
// over the other takes the place of the name given, and the open one keeps
// its file.
TEST(Replacing, OverANameWhileTheFileIsOpenUnderAnotherNameOfItsOwn) {
  const struct {
    const char* name;
    std::function<void(const std::string& dir)> write;
  } cases[] = {
      {"replace_file", [](const std::string& d) { native().replace_file(d + "new.bin", d + "star.dat"); }},
      {"copy_file",
       [](const std::string& d) { EXPECT_TRUE(native().copy_file(d + "new.bin", d + "star.dat")); }},
  };
  for (const auto& c : cases) {
    TempDir tmp;
    write_bytes(tmp.path() / "STAR.DAT", "old");
    // Both names lead to one file now. Writing into it in place would change what STAR.DAT shows,
    // so star.dat must be given a new file instead.
    test::fs::create_hard_link(tmp.path() / "STAR.DAT", tmp.path() / "star.dat");
    write_bytes(tmp.path() / "new.bin", "new");
    // Stays open until the end of the round, so the write meets a file that is in use under its
    // other name.
    File open = native().open(tmp.dir() + "STAR.DAT");
    c.write(tmp.dir());
    EXPECT_EQ(read_bytes(tmp.path() / "star.dat"), "new") << c.name;
    EXPECT_EQ(read_bytes(tmp.path() / "STAR.DAT"), "old") << c.name;
  }
}

// The system lets root write to a file whatever its permission bits say, so the layer has to look
// at the owner's write bit itself. Without that, this test would fail when run as root.
TEST(ReadOnly, OwnerWriteBitRefusesWritingEvenForRoot) {
  TempDir tmp;
  const path ro = tmp.path() / "ro.dat";
  write_bytes(ro, "kept");
  set_read_only(ro, true);
  write_bytes(tmp.path() / "other.dat", "other");
  const std::string name = ro.string();

  EXPECT_EQ(code_of([&] { native().open(name); }), 5);
  EXPECT_EQ(code_of([&] { native().create(name); }), 5);
  EXPECT_EQ(code_of([&] { native().create(tmp.dir() + "RO.DAT"); }), 5);  // through its variant too
  // The two ways of refusal differ: delete_file and copy_file answer false, while open, create and
  // replace_file raise error 5.
  EXPECT_FALSE(native().delete_file(name));
  EXPECT_FALSE(native().copy_file(tmp.dir() + "other.dat", name));
  EXPECT_EQ(code_of([&] { native().replace_file(tmp.dir() + "other.dat", name); }), 5);

  EXPECT_EQ(read_bytes(ro), "kept");
  EXPECT_TRUE(native().file_exists(name));
  EXPECT_TRUE(test::fs::exists(tmp.path() / "other.dat"));
  // The refused copy and replace leave no temporary file, and other.dat has not been moved away.
  EXPECT_EQ(names_in(tmp.path()), (std::set<std::string>{"ro.dat", "other.dat"}));
}

// Hidden names, folders and symbolic links are left out, the link to a plain file among them,
// while a read-only file is listed like any other.
TEST(Listing, PlainVisibleFilesSortedByName) {
  TempDir tmp;
  const path data = tmp.path() / "Data";
  test::fs::create_directory(data);
  for (const char* name : {"b.txt", "A.TXT", "a.txt", ".hidden", "_under", "ro.dat", "\xE9t\xE9.bin"}) {
    write_bytes(data / name, name);
  }
  set_read_only(data / "ro.dat", true);
  test::fs::create_directory(data / "sub");
  write_bytes(data / "sub" / "inner.txt", "inner");
  test::fs::create_directory(data / ".git");
  test::fs::create_symlink(data / "b.txt", data / "link.txt");
  test::fs::create_symlink(data / "sub", data / "dirlink");
  test::fs::create_symlink(data / "gone", data / "dangling");

  // The order is that of unsigned bytes: A (0x41), _ (0x5F), a (0x61), and the name starting with
  // 0xE9 last. Compared as signed characters, that one would come first.
  const std::vector<std::string> expected = {"A.TXT", "_under", "a.txt", "b.txt", "ro.dat", "\xE9t\xE9.bin"};
  // The folder is named with and without a separator at the end, with a backslash and in other
  // cases. The answer must not depend on it.
  for (const std::string& folder :
       {data.string(), data.string() + "/", tmp.dir() + "DATA\\", tmp.dir() + "data"}) {
    EXPECT_EQ(native().list_plain_files(folder), expected) << folder;
  }
}

TEST(Listing, EmptyFolderGivesNothing) {
  TempDir tmp;
  // An empty folder is no error, whereas a missing one raises 3.
  EXPECT_TRUE(native().list_plain_files(tmp.dir()).empty());
}

// Links are followed here: one to a plain file counts as a file although list_plain_files leaves
// it out, and a dangling one does not. A path through a missing folder or through a file is a
// plain no, not an error.
TEST(Existence, OnlyRegularFilesExist) {
  TempDir tmp;
  write_bytes(tmp.path() / "file", "x");
  test::fs::create_directory(tmp.path() / "folder");
  test::fs::create_symlink(tmp.path() / "file", tmp.path() / "link");
  test::fs::create_symlink(tmp.path() / "gone", tmp.path() / "dangling");
  const struct {
    const char* name;
    bool exists;
  } cases[] = {
      {"file", true},      {"FILE", true},     {"folder", false},     {"folder/", false}, {"link", true},
      {"dangling", false}, {"missing", false}, {"nodir/file", false}, {"file/x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(native().file_exists(tmp.dir() + c.name), c.exists) << c.name;
}

// Every refusal is the answer false, even for a folder or a path whose parent is missing, and the
// folder's names must then be unchanged.
TEST(Deletion, ReturnsWhetherTheFileWent) {
  const struct {
    const char* name;
    bool deleted;
  } cases[] = {
      {"file", true},    {"FILE", true}, {"missing", false},
      {"folder", false}, {"ro", false},  {"nodir/x", false},
  };
  for (const auto& c : cases) {
    TempDir tmp;
    write_bytes(tmp.path() / "file", "x");
    write_bytes(tmp.path() / "ro", "x");
    set_read_only(tmp.path() / "ro", true);
    test::fs::create_directory(tmp.path() / "folder");
    const auto before = names_in(tmp.path());
    EXPECT_EQ(native().delete_file(tmp.dir() + c.name), c.deleted) << c.name;
    auto after = before;
    // Both rows that succeed remove the entry "file", since FILE is found as its variant.
    if (c.deleted) after.erase("file");
    EXPECT_EQ(names_in(tmp.path()), after) << c.name;
  }
}

TEST(Copying, ReplacesTheTargetOrReportsFalse) {
  const struct {
    const char* name;
    const char* from;
    const char* to;
    bool copied;
  } cases[] = {
      {"new target", "src.bin", "new.bin", true},
      {"existing target replaced", "src.bin", "old.bin", true},
      {"backslash target", "src.bin", "sub\\new.bin", true},
      {"missing source", "missing.bin", "new.bin", false},
      {"folder as source", "sub", "new.bin", false},
      {"folder as target", "src.bin", "sub", false},
      {"target folder missing", "src.bin", "nodir/new.bin", false},
  };
  for (const auto& c : cases) {
    TempDir tmp;
    // The length 12 keeps the zero byte inside: six letters, the zero and five letters. A copy
    // that treated the content as text would stop after "source".
    write_bytes(tmp.path() / "src.bin", std::string("source\0bytes", 12));
    write_bytes(tmp.path() / "old.bin", "an older and longer content");
    test::fs::create_directory(tmp.path() / "sub");
    const auto before = names_in(tmp.path());
    EXPECT_EQ(native().copy_file(tmp.dir() + c.from, tmp.dir() + c.to), c.copied) << c.name;
    if (c.copied) {
      std::string target = std::string(c.to);
      // The layer accepts the backslash, but the test reads the result through the standard
      // library, which on POSIX takes it as part of a name.
      std::replace(target.begin(), target.end(), '\\', '/');
      EXPECT_EQ(read_bytes(tmp.path() / target), std::string("source\0bytes", 12)) << c.name;
    }
    // Nothing half-written or temporary stays behind.
    auto expected = before;
    // Only new.bin adds a name to this folder: old.bin is there already, and sub\new.bin lands one
    // level deeper.
    if (c.copied && std::string(c.to) == "new.bin") expected.insert("new.bin");
    EXPECT_EQ(names_in(tmp.path()), expected) << c.name;
    // The old target changes in the one row that copies onto it. In the rows where the copy fails
    // it must still be whole.
    EXPECT_EQ(read_bytes(tmp.path() / "old.bin"), c.copied && std::string(c.to) == "old.bin"
                                                      ? std::string("source\0bytes", 12)
                                                      : "an older and longer content")
        << c.name;
  }
}

#ifdef __linux__
TEST(Copying, AFailedReadLeavesNoPartialTarget) {
  // Reading this process's memory from address 0 fails with EIO.
  TempDir tmp;
  write_bytes(tmp.path() / "old.bin", "old");
  // The source can be opened and fails only when it is read, so the copy is already under way. An
  // existing target must keep its content and a new one must not appear.
  EXPECT_FALSE(native().copy_file("/proc/self/mem", tmp.dir() + "old.bin"));
  EXPECT_FALSE(native().copy_file("/proc/self/mem", tmp.dir() + "new.bin"));
  EXPECT_EQ(names_in(tmp.path()), (std::set<std::string>{"old.bin"}));
  EXPECT_EQ(read_bytes(tmp.path() / "old.bin"), "old");
}
#endif

TEST(Copying, TakesOverWhatAKilledCopyLeftBehind) {
  // A copy killed half-way leaves its temporary file beside the target
  // (possibly read-only, as its source); the next copy must not leave it.
  TempDir tmp;
  write_bytes(tmp.path() / "src.txt", "text");
  write_bytes(tmp.path() / "dst.txt.copy.tmp", "half a co");
  // The layer refuses to write to or delete a read-only file for its callers, so its own leftover
  // needs different treatment, or one killed copy would block all later ones to this target.
  set_read_only(tmp.path() / "dst.txt.copy.tmp", true);
  EXPECT_TRUE(native().copy_file(tmp.dir() + "src.txt", tmp.dir() + "dst.txt"));
  EXPECT_EQ(names_in(tmp.path()), (std::set<std::string>{"src.txt", "dst.txt"}));
  EXPECT_EQ(read_bytes(tmp.path() / "dst.txt"), "text");
}

TEST(Copying, CarriesTheReadOnlyBitAsWindowsDoes) {
  TempDir tmp;
  write_bytes(tmp.path() / "src.txt", "text");
  set_read_only(tmp.path() / "src.txt", true);
  EXPECT_TRUE(native().copy_file(tmp.dir() + "src.txt", tmp.dir() + "dst.txt"));
  EXPECT_EQ(read_bytes(tmp.path() / "dst.txt"), "text");
  // The target was new and writable files open without error, so the 5 shows that the bit came
  // over from the source.
  EXPECT_EQ(code_of([&] { native().open(tmp.dir() + "dst.txt"); }), 5);
}

TEST(Replacing, MovesTheFinishedFileOverTheTarget) {
  TempDir tmp;
  write_bytes(tmp.path() / "new.tmp", "new");
  write_bytes(tmp.path() / "target", "old");
  native().replace_file(tmp.dir() + "new.tmp", tmp.dir() + "target");
  EXPECT_EQ(names_in(tmp.path()), (std::set<std::string>{"target"}));
  EXPECT_EQ(read_bytes(tmp.path() / "target"), "new");

  write_bytes(tmp.path() / "second.tmp", "second");
  // The source is looked up in any case too: SECOND.TMP finds second.tmp, which must be gone
  // afterwards. A missing target is simply made.
  native().replace_file(tmp.dir() + "SECOND.TMP", tmp.dir() + "fresh");  // no target yet
  EXPECT_EQ(names_in(tmp.path()), (std::set<std::string>{"target", "fresh"}));
  EXPECT_EQ(read_bytes(tmp.path() / "fresh"), "second");
}

TEST(Pending, CommitReplacesTheTarget) {
  TempDir tmp;
  write_bytes(tmp.path() / "star.dat", "old archive, longer than the new one");
  {
    PendingFile p(native(), tmp.dir() + "star.dat");
    EXPECT_EQ(p.temp_path(), tmp.dir() + "star.dat.tmp");
    p.file().write("new", 3);
    // What is written goes to the temporary file beside the target. Until commit() the old content
    // stays readable in full.
    EXPECT_EQ(read_bytes(tmp.path() / "star.dat"), "old archive, longer than the new one");
    p.commit();
  }
  EXPECT_EQ(names_in(tmp.path()), (std::set<std::string>{"star.dat"}));
  EXPECT_EQ(read_bytes(tmp.path() / "star.dat"), "new");
}

TEST(Pending, WithoutCommitTheTargetStaysAndTheTempGoes) {
  TempDir tmp;
  write_bytes(tmp.path() / "star.dat", "old");
  try {
    PendingFile p(native(), tmp.dir() + "star.dat");
    p.file().write("half", 4);
    // The error unwinds the block, and the destructor of p has to drop the temporary file because
    // commit() was never reached.
    throw EInOutError(kDiskFull);
  } catch (const EInOutError&) {
  }
  EXPECT_EQ(names_in(tmp.path()), (std::set<std::string>{"star.dat"}));
  EXPECT_EQ(read_bytes(tmp.path() / "star.dat"), "old");
}

TEST(Pending, StaleTempIsReplaced) {
  TempDir tmp;
  // Longer than the three bytes written below, so a temporary file that was reused without being
  // emptied would leave a tail in star.dat.
  write_bytes(tmp.path() / "star.dat.tmp", "stale leftovers of an earlier run");
  {
    PendingFile p(native(), tmp.dir() + "star.dat");
    p.file().write("new", 3);
    p.commit();
  }
  EXPECT_EQ(names_in(tmp.path()), (std::set<std::string>{"star.dat"}));
  EXPECT_EQ(read_bytes(tmp.path() / "star.dat"), "new");
}

TEST(Pending, FailedCommitLeavesTheTargetAndRemovesTheTemp) {
  TempDir tmp;
  write_bytes(tmp.path() / "star.dat", "old");
  set_read_only(tmp.path() / "star.dat", true);
  {
    PendingFile p(native(), tmp.dir() + "star.dat");
    p.file().write("new", 3);
    // A pending file can be started and written for a read-only target. The refusal comes only at
    // commit(), as the 5 of replacing onto such a file.
    EXPECT_EQ(code_of([&] { p.commit(); }), 5);
  }
  // Checked after the inner block, since the temporary file is sure to be gone only once p is
  // destroyed.
  EXPECT_EQ(names_in(tmp.path()), (std::set<std::string>{"star.dat"}));
  EXPECT_EQ(read_bytes(tmp.path() / "star.dat"), "old");
}

TEST(Pending, MissingFolderFailsAtOnce) {
  TempDir tmp;
  // The constructor already creates the temporary file beside the target, so the missing folder
  // shows before any work is done and not at the commit.
  EXPECT_EQ(code_of([&] { PendingFile p(native(), tmp.dir() + "nodir/star.dat"); }), 3);
}

TEST(Holds, ASecondHoldOrHeldCreateFailsWith32AndLeavesTheFile) {
  TempDir tmp;
  {
    // The hold lasts as long as this object. Its result has to be kept in a variable, or the lock
    // would be released before the second attempt.
    const auto lock = native().hold(tmp.dir() + ".lock");
    EXPECT_EQ(code_of([&] { native().hold(tmp.dir() + ".lock"); }), 32);
  }
  EXPECT_FALSE(test::fs::exists(tmp.path() / ".lock")) << "the lock file goes with the hold";
  File held = native().create_held(tmp.dir() + "star.dat.tmp");
  held.write("in work", 7);
  // The second writer must be refused before the file is emptied, otherwise the 32 would come
  // after the first writer's bytes were lost.
  EXPECT_EQ(code_of([&] { native().create_held(tmp.dir() + "star.dat.tmp"); }), 32);
  EXPECT_EQ(read_bytes(tmp.path() / "star.dat.tmp"), "in work") << "a refused writer empties nothing";
}

TEST(ProgramPath, IsTheRunningProgram) {
  const std::string self = native_host().program_path();
  ASSERT_FALSE(self.empty());
  EXPECT_EQ(self.front(), '/');
  EXPECT_TRUE(native().file_exists(self));
  // rfind from position 0 asks whether the name begins with "unit_tests", so the test program must
  // keep a name that starts this way.
  EXPECT_EQ(test::fs::path(self).filename().string().rfind("unit_tests", 0), 0u);
  EXPECT_EQ(native().separator(), '/');
  EXPECT_TRUE(native_host().drives().empty()) << "volumes are folders under /";
}

}  // namespace
}  // namespace starcz::files

#endif  // _WIN32
