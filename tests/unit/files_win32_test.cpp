// The Win32 file layer on a real disk: the codes Windows itself gives,
// sharing, attributes, names in UTF-8 and in the ANSI code page, and the
// waiting out of a file that another program holds for a moment.
#ifdef _WIN32
#include "files/files_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>

#include "files/files.h"
#include "files/folders.h"
#include "files/host.h"
#include "shell/folder_model.h"
#include "shell/sequence.h"
#include "support/test_util.h"
#include "text/ascii.h"

namespace starcz::files {
namespace {

using test::code_of;
using test::read_bytes;
using test::TempDir;
using test::write_bytes;

// The char8_t pointer makes the path library decode the bytes as UTF-8. From a plain char string
// on Windows it would take them in the ANSI code page, and names with accents would reach the
// wrong file.
test::fs::path utf8_path(const std::string& path) {
  return test::fs::path(reinterpret_cast<const char8_t*>(path.c_str()));
}

// Attributes are set straight through the Windows call, so the listing tests don't depend on the
// file layer to prepare what they check.
void set_attributes(const std::string& path, DWORD attributes) {
  ASSERT_TRUE(SetFileAttributesW(utf8_path(path).c_str(), attributes)) << path;
}

TEST(Win32Files, CodesFromRealSituations) {
  // Each action gets the temporary folder's path with its separator already at the end, so names
  // are simply appended. The codes are mostly the system's own: 2 for no such file, 3 for no such
  // folder, 5 for access denied, 32 for a sharing violation, 123 for a bad name, 131 for a
  // negative seek.
  const struct {
    const char* name;
    std::function<void(const std::string&)> action;
    int code;
  } cases[] = {
      {"open a missing file", [](const std::string& d) { native().open(d + "missing.dat"); }, 2},
      {"open in a missing folder", [](const std::string& d) { native().open(d + "nodir\\x.dat"); }, 3},
      {"create in a missing folder", [](const std::string& d) { native().create(d + "nodir/x.dat"); }, 3},
      {"open a read-only file", [](const std::string& d) { native().open(d + "ro.dat"); }, 5},
      {"create over a read-only file", [](const std::string& d) { native().create(d + "ro.dat"); }, 5},
      {"open a folder", [](const std::string& d) { native().open(d + "sub"); }, 5},
      {"a name Windows refuses", [](const std::string& d) { native().create(d + "a<b>.dat"); }, 123},
      {"seek before the start", [](const std::string& d) { native().open(d + "plain.txt").seek(-1); }, 131},
      {"read beyond the end",
       [](const std::string& d) {
         // The file holds 5 bytes and 10 are asked for. read() treats the shortfall as a failure,
         // whereas read_some() returns the smaller count.
         char buffer[10];
         native().open(d + "plain.txt").read(buffer, sizeof buffer);
       },
       100},
      {"write to a file held for reading only",
       [](const std::string& d) {
         // The File needs a name here: it lives to the end of the lambda, so the text is still
         // held when the second open asks for write access.
         File text = native().open_text(d + "plain.txt");
         native().open(d + "plain.txt");
       },
       32},
      {"read only a file held for writing",
       [](const std::string& d) {
         // The same clash in the other order: the handle that may write comes first, and
         // open_text, which does not tolerate a writer, is refused.
         File held = native().open(d + "plain.txt");
         native().open_text(d + "plain.txt");
       },
       32},
      {"list a missing folder", [](const std::string& d) { native().list_plain_files(d + "nodir\\"); }, 3},
      {"replace onto a read-only file",
       [](const std::string& d) { native().replace_file(d + "plain.txt", d + "ro.dat"); }, 5},
      {"replace from a missing file",
       [](const std::string& d) { native().replace_file(d + "missing", d + "plain.txt"); }, 2},
  };
  // Every case gets a fresh folder, so a file damaged by one action can't change the outcome of
  // the next.
  for (const auto& c : cases) {
    TempDir tmp;
    write_bytes(tmp.path() / "plain.txt", "12345");
    write_bytes(tmp.path() / "ro.dat", "kept");
    test::set_read_only(tmp.path() / "ro.dat", true);
    test::fs::create_directory(tmp.path() / "sub");
    EXPECT_EQ(code_of([&] { c.action(tmp.dir()); }), c.code) << c.name;
    // plain.txt is the source of one replacement and the target of another, so its old content
    // shows that a failed call neither moved it away nor wrote over it. A create that emptied
    // ro.dat before being refused would show in the next check.
    EXPECT_EQ(read_bytes(tmp.path() / "plain.txt"), "12345") << c.name;
    EXPECT_EQ(read_bytes(tmp.path() / "ro.dat"), "kept") << c.name;
  }
}

TEST(Win32Files, TwoOpenHandlesShareReadingAndWriting) {
  TempDir tmp;
  write_bytes(tmp.path() / "f.bin", "abcdef");
  File a = native().open(tmp.dir() + "f.bin");
  File b = native().open(tmp.dir() + "F.BIN");  // names are case-blind
  // Each handle has its own position: moving b to 2 leaves a at 0, so a reads all six bytes, with
  // XY in place of cd.
  b.seek(2);
  b.write("XY", 2);
  char got[6];
  a.read(got, 6);
  EXPECT_EQ(std::string(got, 6), "abXYef");
  // The end is reported as soon as the position reaches the size, 6 of 6 here, without a further
  // read that comes up short.
  EXPECT_TRUE(a.eof());
}

TEST(Win32Files, CountedReadKeepsTheUnfilledPart) {
  TempDir tmp;
  write_bytes(tmp.path() / "f.bin", "abc");
  File f = native().open(tmp.dir() + "f.bin");
  char buffer[6] = {'1', '2', '3', '4', '5', '6'};
  // Asked for 6 bytes with 3 in the file, the call returns 3 and does not fail. The last three
  // characters of the buffer must keep their old values.
  EXPECT_EQ(f.read_some(buffer, sizeof buffer), 3u);
  EXPECT_EQ(std::string(buffer, 6), "abc456");
  EXPECT_EQ(f.position(), 3);
  // Seeking alone does not lengthen the file. Only the write does: one byte at offset 10 makes the
  // size 11.
  f.seek(10);  // beyond the end is allowed
  EXPECT_EQ(f.size(), 3);
  f.write("z", 1);
  EXPECT_EQ(f.size(), 11);
}

TEST(Win32Files, ListingLeavesOutHiddenSystemAndFolders) {
  TempDir tmp;
  // The name c has no extension, yet it must be listed: what counts is the attributes, not the
  // shape of the name.
  for (const char* name : {"b.txt", "A.txt", "hidden.txt", "system.txt", "ro.txt", "c"}) {
    write_bytes(tmp.path() / name, "x");
  }
  test::fs::create_directory(tmp.path() / "folder");
  set_attributes(tmp.dir() + "hidden.txt", FILE_ATTRIBUTE_HIDDEN);
  set_attributes(tmp.dir() + "system.txt", FILE_ATTRIBUTE_SYSTEM);
  // Read-only and archive are ordinary attributes for the listing. Only hidden, system and folder
  // entries drop out.
  set_attributes(tmp.dir() + "ro.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(native().list_plain_files(tmp.dir()),
            (std::vector<std::string>{"A.txt", "b.txt", "c", "ro.txt"}));
  EXPECT_EQ(native().list_plain_files(tmp.path().string()),
            native().list_plain_files(tmp.dir()));           // no trailing separator
  // A refused deletion comes back as false and not as a failure with a code, so callers have to
  // look at the answer.
  EXPECT_FALSE(native().delete_file(tmp.dir() + "ro.txt"));  // read-only stays
  EXPECT_TRUE(native().file_exists(tmp.dir() + "ro.txt"));
  // A folder of that name does not count as an existing file.
  EXPECT_FALSE(native().file_exists(tmp.dir() + "folder"));
  EXPECT_TRUE(native().file_exists(tmp.dir() + "B.TXT"));
}

TEST(Win32Files, UnicodeAndAnsiNames) {
  TempDir tmp;
  // The accented letters are spelled as UTF-8 bytes, C4 9B and C3 A1, so the name does not depend
  // on the encoding the compiler assumes for the source.
  const std::string czech =
      "Hv\xC4\x9B"
      "zdn\xC3\xA1 stezka.txt";  // "Hvězdná stezka.txt"
  native().create(tmp.dir() + czech).write("cz", 2);
  EXPECT_EQ(native().list_plain_files(tmp.dir()), std::vector<std::string>{czech});
  // The file is read back through the standard library, with the name decoded by utf8_path. A
  // layer that garbled the name the same way when creating and listing would still be caught here.
  EXPECT_EQ(read_bytes(tmp.path() / utf8_path(czech)), "cz");

  // Bytes that are no UTF-8 name the file the 8-bit API would name.
  const std::string ansi = "caf\xE9.dat";
  native().create(tmp.dir() + ansi).write("old", 3);
  EXPECT_TRUE(native().file_exists(tmp.dir() + ansi));
  // Only the count is compared, because the letter that E9 stands for depends on the machine's
  // ANSI code page.
  EXPECT_EQ(native().list_plain_files(tmp.dir()).size(), 2u);
  char buffer[3];
  native().open(tmp.dir() + ansi).read(buffer, 3);
  EXPECT_EQ(std::string(buffer, 3), "old");
  EXPECT_TRUE(native().delete_file(tmp.dir() + ansi));
}

TEST(Win32Files, CopyAndReplace) {
  TempDir tmp;
  write_bytes(tmp.path() / "from", "new");
  // The old content is longer than the new, so a copy that overwrote without shortening the file
  // would leave a tail behind.
  write_bytes(tmp.path() / "to", "old content");
  EXPECT_TRUE(native().copy_file(tmp.dir() + "from", tmp.dir() + "to"));
  EXPECT_EQ(read_bytes(tmp.path() / "to"), "new");
  // A missing source gives false, where replace_file reports a failure with code 2.
  EXPECT_FALSE(native().copy_file(tmp.dir() + "missing", tmp.dir() + "to"));
  write_bytes(tmp.path() / "next", "next");
  native().replace_file(tmp.dir() + "next", tmp.dir() + "to");
  EXPECT_EQ(read_bytes(tmp.path() / "to"), "next");
  // Replacing is a move: the source name is gone afterwards, unlike after copy_file.
  EXPECT_FALSE(native().file_exists(tmp.dir() + "next"));
}

// Past 248 characters paths go to Windows as "\\?\"; one given in that form
// keeps it, and its prefix names no folder to read.
TEST(Win32Files, ListedPathOfLongPathsInBothForms) {
  TempDir tmp;
  // Two spellings of one path grow side by side: listed as the disk stores it, asked with the
  // added names in lower case. The temporary folder's own part is the same in both.
  std::string listed = tmp.dir(), asked = tmp.dir();
  for (const char* name : {"First_Folder_Of_A_Deep_Path_Named_In_Mixed_Case_To_Be_Long_Enough",
                           "Second_Folder_Of_A_Deep_Path_Named_In_Mixed_Case_To_Be_Long_Enough",
                           "Third_Folder_Of_A_Deep_Path_Named_In_Mixed_Case_To_Be_Long_Enough"}) {
    listed += name;
    // Folders are made one level at a time, each inside the one before, and the separator is added
    // only after the call.
    native().create_folder(listed);
    listed += "\\";
    asked += text::ascii_lower(name) + "\\";
  }
  native().create(listed + "STAR.DAT").close();
  listed += "STAR.DAT";
  asked += "star.dat";
  // The folder names with their separators and star.dat make 66 + 67 + 66 + 8 = 207 characters, so
  // the temporary folder must supply at least 41 more. With a shorter path the test would not
  // reach the long form, so it stops here.
  ASSERT_GE(asked.size(), 248u);
  EXPECT_EQ(native().listed_path(asked), listed);

  // Windows does not turn slashes into backslashes in a path that starts with \\?\, so the test
  // has to do it before adding the prefix.
  std::string absolute = asked;
  std::replace(absolute.begin(), absolute.end(), '/', '\\');
  std::string expected = listed;
  std::replace(expected.begin(), expected.end(), '/', '\\');
  EXPECT_EQ(native().listed_path("\\\\?\\" + absolute), "\\\\?\\" + expected);
  // Parts that are not on the disk come back as they were given, after the part that could be
  // looked up.
  EXPECT_EQ(native().listed_path("\\\\?\\" + absolute + "\\None\\Name"),
            "\\\\?\\" + expected + "\\None\\Name");
}

// Another program's handle on a file, here our own, with the sharing it grants.
class Holder {
 public:
  // OPEN_EXISTING never creates the file, so it has to be written first. A share of 0 shuts out
  // every other open until the release.
  Holder(const std::string& path, DWORD share)
      : h_(CreateFileW(utf8_path(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~Holder() { release(); }
  bool holds() const { return h_ != INVALID_HANDLE_VALUE; }
  // Resetting the handle makes a second call harmless: a test may let go early, and the destructor
  // then finds nothing left to close.
  void release() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

constexpr DWORD kShareRead = FILE_SHARE_READ;
constexpr DWORD kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The number of waits is never negative, so this value can't trigger a release. That matters
// because rows with no held file have no Holder to call.
constexpr int kNotHeld = -1;
// The count is compared after the current wait is added, so it is at least 1 and never matches 0.
constexpr int kForGood = 0;
constexpr int kFalse = -1;  // what a yes/no operation's "no" counts as

// What an operation ended with: 0, its failure's code, or kFalse.
int outcome_of(const std::function<bool()>& action) {
  // If the action fails it assigns nothing, and the code found below decides the outcome.
  bool answer = true;
  const int code = code_of([&] { answer = action(); });
  // Code 32 stays 32, an answer of false becomes -1 and true becomes 0, so one column of the table
  // can hold all three kinds of result.
  return code != 0 ? code : (answer ? 0 : kFalse);
}

TEST(Win32Retries, BriefRefusalsAreWaitedOutAndLastingOnesReported) {
  // The pauses grow by 25 ms, and all eight together come to 900 ms before a refusal is final.
  const std::vector<unsigned> all_waits = {25, 50, 75, 100, 125, 150, 175, 200};
  const struct {
    const char* name;
    const char* held;  // the file another program holds, if any
    DWORD share;       // what it lets others do meanwhile
    int release_at;    // the wait after which it lets go (kForGood: never)
    std::function<bool(FileSystem&, const std::string&)> action;
    int outcome;
    std::size_t waits;
  } cases[] = {
      {"open, held without write sharing a moment", "star.dat", kShareRead, 3,
       [](FileSystem& fs, const std::string& d) { return fs.open(d + "star.dat").is_open(); }, 0, 3},
      {"open, held without write sharing for good", "star.dat", kShareRead, kForGood,
       [](FileSystem& fs, const std::string& d) { return fs.open(d + "star.dat").is_open(); }, 32, 8},
      {"create, held a moment", "star.dat", kShareRead, 1,
       [](FileSystem& fs, const std::string& d) { return fs.create(d + "star.dat").is_open(); }, 0, 1},
      {"open a text, held without any sharing a moment", "star.dat", 0, 2,
       [](FileSystem& fs, const std::string& d) { return fs.open_text(d + "star.dat").is_open(); }, 0, 2},
      {"delete, held without delete sharing a moment", "star.dat", kShareReadWrite, 2,
       [](FileSystem& fs, const std::string& d) { return fs.delete_file(d + "star.dat"); }, 0, 2},
      {"delete, held without delete sharing for good", "star.dat", kShareReadWrite, kForGood,
       [](FileSystem& fs, const std::string& d) { return fs.delete_file(d + "star.dat"); }, kFalse, 8},
      {"copy onto, held a moment", "star.dat", 0, 1,
       [](FileSystem& fs, const std::string& d) { return fs.copy_file(d + "new.dat", d + "star.dat"); }, 0,
       1},
      {"replace, held without delete sharing a moment", "star.dat", kShareReadWrite, 4,
       [](FileSystem& fs, const std::string& d) {
         // replace_file gives no answer to pass on. A refusal arrives as a failure with its code,
         // so reaching the next line counts as yes.
         fs.replace_file(d + "new.dat", d + "star.dat");
         return true;
       },
       0, 4},
      {"open a read-only file", nullptr, 0, kNotHeld,
       [](FileSystem& fs, const std::string& d) { return fs.open(d + "ro.dat").is_open(); }, 5, 0},
      {"create over a read-only file", nullptr, 0, kNotHeld,
       [](FileSystem& fs, const std::string& d) { return fs.create(d + "ro.dat").is_open(); }, 5, 0},
      {"delete a read-only file", nullptr, 0, kNotHeld,
       [](FileSystem& fs, const std::string& d) { return fs.delete_file(d + "ro.dat"); }, kFalse, 0},
      {"replace a read-only file", nullptr, 0, kNotHeld,
       [](FileSystem& fs, const std::string& d) {
         // A read-only target gives 5 at once, while a target held without delete sharing gives
         // the same 5 only after eight waits. The code alone therefore does not say whether
         // waiting is worthwhile.
         fs.replace_file(d + "new.dat", d + "ro.dat");
         return true;
       },
       5, 0},
      {"open a folder", nullptr, 0, kNotHeld,
       [](FileSystem& fs, const std::string& d) { return fs.open(d + "sub").is_open(); }, 5, 0},
      {"open a missing file", nullptr, 0, kNotHeld,
       [](FileSystem& fs, const std::string& d) { return fs.open(d + "missing").is_open(); }, 2, 0},
  };
  for (const auto& c : cases) {
    TempDir tmp;
    write_bytes(tmp.path() / "star.dat", "old");
    write_bytes(tmp.path() / "new.dat", "new");
    write_bytes(tmp.path() / "ro.dat", "kept");
    test::set_read_only(tmp.path() / "ro.dat", true);
    test::fs::create_directory(tmp.path() / "sub");
    std::unique_ptr<Holder> holder;
    if (c.held != nullptr) {
      holder = std::make_unique<Holder>(tmp.dir() + c.held, c.share);
      // Without a real hold there would be no refusal, and the counts below would mean nothing.
      ASSERT_TRUE(holder->holds()) << c.name;
    }
    std::vector<unsigned> waits;
    // This function stands in for sleeping: it notes the time asked for and, at the chosen wait,
    // closes the other handle. With release_at 3 the hold ends during the third wait, and the
    // attempt after it succeeds.
    auto fs = win32_file_system([&](unsigned milliseconds) {
      waits.push_back(milliseconds);
      if (static_cast<int>(waits.size()) == c.release_at) holder->release();
    });

    EXPECT_EQ(outcome_of([&] { return c.action(*fs, tmp.dir()); }), c.outcome) << c.name;
    // The waits must be the opening part of the schedule: 2 means exactly 25 and 50. The number in
    // a row can't exceed the eight entries of all_waits.
    EXPECT_EQ(waits, std::vector<unsigned>(all_waits.begin(), all_waits.begin() + c.waits)) << c.name;
    EXPECT_EQ(read_bytes(tmp.path() / "ro.dat"), "kept") << c.name;
  }
}

// Wine, like Windows before 10 1607, has no POSIX rename: the layer falls back on MoveFileExW.
bool running_under_wine() {
  // Wine's ntdll exports this function and the one in Windows does not. The library is loaded in
  // every process, so asking for its handle is enough.
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST(Win32Retries, AFileHeldWithDeleteSharingIsReplacedWhereWindowsCan) {
  TempDir tmp;
  write_bytes(tmp.path() / "star.dat", "old");
  write_bytes(tmp.path() / "new.dat", "new");
  Holder holder(tmp.dir() + "star.dat", kShareAll);
  ASSERT_TRUE(holder.holds());
  int waits = 0;
  auto fs = win32_file_system([&](unsigned) { ++waits; });
  // The holder stays open throughout the call, since replacing a file while it is in use is what
  // is being tried.
  const int code = code_of([&] { fs->replace_file(tmp.dir() + "new.dat", tmp.dir() + "star.dat"); });
  holder.release();
  // With a POSIX rename the name passes to the new file at once, even while the old one is open.
  // The fallback can't do that, so all eight waits are used up and the old content stays.
  if (running_under_wine()) {
    EXPECT_EQ(code, 5);
    EXPECT_EQ(waits, 8);
    EXPECT_EQ(read_bytes(tmp.path() / "star.dat"), "old");
  } else {
    EXPECT_EQ(code, 0);
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(read_bytes(tmp.path() / "star.dat"), "new");
  }
}

TEST(Win32Retries, AReplacementRefusedForGoodLeavesTheTargetAsItWas) {
  TempDir tmp;
  write_bytes(tmp.path() / "star.dat", "old");
  write_bytes(tmp.path() / "new.dat", "new");
  // Reading and writing are shared but deletion is not, and taking over the target's name needs
  // the latter.
  Holder holder(tmp.dir() + "star.dat", kShareReadWrite);
  ASSERT_TRUE(holder.holds());
  int waits = 0;
  auto fs = win32_file_system([&](unsigned) { ++waits; });
  const int code = code_of([&] { fs->replace_file(tmp.dir() + "new.dat", tmp.dir() + "star.dat"); });
  EXPECT_EQ(code, 5);  // as MoveFileExW answers on Windows
  EXPECT_EQ(waits, 8);
  holder.release();
  EXPECT_EQ(read_bytes(tmp.path() / "star.dat"), "old");
  // The source must survive as well, or a refused replacement would lose the new content.
  EXPECT_EQ(read_bytes(tmp.path() / "new.dat"), "new");
}

TEST(Win32Folders, SubfoldersInPlayerOrderAndDrives) {
  TempDir tmp;
  for (const char* name : {"beta", "Alpha", "gamma"}) test::fs::create_directory(tmp.path() / name);
  test::fs::create_directory(tmp.path() / "secret");
  set_attributes(tmp.dir() + "secret", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
  write_bytes(tmp.path() / "file", "x");
  // This is where hidden folders and files drop out and the order is settled; the raw list checked
  // further down has neither done for it.
  EXPECT_EQ(shown_subfolders(native(), tmp.dir(), PathStyle::Windows).plain,
            (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  EXPECT_EQ(code_of([&] { native().list_subfolders(tmp.dir() + "nodir"); }), 3);
  std::vector<Subfolder> listed = native().list_subfolders(tmp.dir());
  // The disk may return entries in any order, so they are sorted here before the comparison.
  std::sort(listed.begin(), listed.end(),
            [](const Subfolder& a, const Subfolder& b) { return a.name < b.name; });
  EXPECT_EQ(listed,
            (std::vector<Subfolder>{{"Alpha", false}, {"beta", false}, {"gamma", false}, {"secret", true}}))
      << "the file layer tells the hidden attribute and sorts nothing";
  EXPECT_TRUE(native().folder_exists(tmp.dir() + "beta"));
  EXPECT_FALSE(native().folder_exists(tmp.dir() + "file"));

  const std::vector<std::string> drives = native_host().drives();
  ASSERT_FALSE(drives.empty());
  // A drive is given as a root such as C:\, three characters with the backslash included.
  EXPECT_EQ(drives.front().size(), 3u);
  EXPECT_EQ(drives.front().substr(1), ":\\");
}

TEST(Win32Program, PathAndFolders) {
  const std::string path = native_host().program_path();
  // The next line counts four characters back from the end, which needs a path at least that long.
  ASSERT_GT(path.size(), 4u);
  EXPECT_EQ(_stricmp(path.substr(path.size() - 4).c_str(), ".exe"), 0) << path;
  EXPECT_TRUE(native().file_exists(path));
  const InstallerFolders folders = folders_of_program(path, '\\');
  EXPECT_EQ(folders.InstallerDir.back(), '\\');
  // The character before the last must not be a backslash, so the folder ends in exactly one and a
  // name can be appended directly.
  EXPECT_NE(folders.InstallerDir[folders.InstallerDir.size() - 2], '\\');
  EXPECT_EQ(folders.DataDir, folders.InstallerDir + "data\\");

  // A program at a drive's root: one backslash after the drive.
  const InstallerFolders root = folders_of_program("d:\\star-cz.exe", '\\');
  EXPECT_EQ(root.InstallerDir, "d:\\");
  EXPECT_EQ(root.DataDir, "d:\\data\\");
  EXPECT_EQ(native().separator(), '\\');
}

}  // namespace
}  // namespace starcz::files
#endif
