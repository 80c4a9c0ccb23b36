// The folder-dialog model on an in-memory file system: the chain from the
// root (POSIX "/", drive roots, network roots), levels, the current entry,
// hidden folders after the others, the drive selector's roots and the
// folder each root was left at, folders that cannot be read, and which
// subfolders are shown in what order.
#include "shell/folder_model.h"

#include <gtest/gtest.h>

#include "files/errors.h"
#include "support/test_util.h"
#include "test_layers/fault.h"
#include "test_layers/memory_files.h"

namespace starcz {
namespace {

using Entry = FolderModel::Entry;
using files::MemoryFileSystem;
using test::code_of;

// Keeps list order and drops names and levels, for tests that only ask which folders are listed.
std::vector<std::string> paths_of(const FolderModel& model) {
  std::vector<std::string> paths;
  for (const Entry& e : model.entries()) paths.push_back(e.path);
  return paths;
}

// Each test gets a fresh tree, so what one test does to the file system is not seen by the next.
// Folders such as /home/ann/gone, /media/gone and /gone/away are left out on purpose: the tests
// use them as folders that cannot be read.
class PosixModel : public ::testing::Test {
 protected:
  PosixModel() {
    // Naming the deepest folder is enough, since its parents are made with it: the tests find
    // /home and /home/ann/games without a line of their own here.
    for (const char* f : {"/home/ann/games/star", "/home/ann/Beta", "/home/ann/.wine/drive_c",
                          "/home/ann/.Dosbox", "/home/ann/alpha", "/media/usb/Hry", "/tmp"}) {
      fs.make_folder(f);
    }
    // One plain and one dot file beside the folders, so that a listing which let files through
    // would show in the entries compared below.
    fs.put("/home/ann/notes.txt", "x");
    fs.put("/home/ann/.profile", "x");
  }
  // A fixture member is destroyed after the test body's locals, so the file system outlives each
  // model built on it. Later calls to enter still need it.
  MemoryFileSystem fs;
};

TEST_F(PosixModel, TheChainFromTheRootThenSubfoldersThenHiddenOnes) {
  const FolderModel model(fs, PathStyle::Posix, {"/"}, "/home/ann");
  // The chain takes levels 0 to 2, and each subfolder of the current folder sits one deeper, at 3.
  // Byte order would put "Beta" before "alpha", as B is 0x42 and a is 0x61, so this order also
  // shows that case is ignored.
  const std::vector<Entry> expected = {
      {"/", "/", 0},
      {"/home", "home", 1},
      {"/home/ann", "ann", 2},
      {"/home/ann/alpha", "alpha", 3},
      {"/home/ann/Beta", "Beta", 3},
      {"/home/ann/games", "games", 3},
      {"/home/ann/.Dosbox", ".Dosbox", 3},
      {"/home/ann/.wine", ".wine", 3},
  };
  EXPECT_EQ(model.entries(), expected);  // no file, hidden or not
  EXPECT_EQ(model.current(), "/home/ann");
  // The chain comes first and ends with the current folder, so its index is the chain's length
  // less one: three folders, index 2.
  EXPECT_EQ(model.current_entry(), 2u);
  EXPECT_EQ(model.game_dir(), "/home/ann/");
}

TEST_F(PosixModel, EnteringMovesTheCurrentEntryAndTheLevels) {
  FolderModel model(fs, PathStyle::Posix, {"/"}, "/home/ann");
  // The chain becomes /, home, ann, .wine at indexes 0 to 3. The siblings of .wine go, and its one
  // subfolder follows at level 4 as the last entry.
  model.enter("/home/ann/.wine");
  EXPECT_EQ(model.entries().back(), (Entry{"/home/ann/.wine/drive_c", "drive_c", 4}));
  EXPECT_EQ(model.current_entry(), 3u);
  // The separator at the end is dropped: current() and the entry's path come back without it. The
  // folder has no subfolders, so the current entry is also the last.
  model.enter("/home/ann/games/star/");
  EXPECT_EQ(paths_of(model),
            (std::vector<std::string>{"/", "/home", "/home/ann", "/home/ann/games", "/home/ann/games/star"}));
  EXPECT_EQ(model.current_entry(), 4u);
  EXPECT_EQ(model.current(), "/home/ann/games/star");
  model.enter("/");
  EXPECT_EQ(paths_of(model), (std::vector<std::string>{"/", "/home", "/media", "/tmp"}));
  EXPECT_EQ(model.current_entry(), 0u);
  EXPECT_EQ(model.game_dir(), "/");  // the root gets no second separator
}

TEST_F(PosixModel, GameDirHasOneTrailingSeparator) {
  const struct {
    const char* folder;
    const char* game_dir;
  } cases[] = {{"/", "/"}, {"/home", "/home/"}, {"/home/ann/", "/home/ann/"}, {"/a//b", "/a//b/"}};
  // The file system has no /a, yet building a model on /a//b must not throw. Its doubled separator
  // stays as given; only the end of the path is made up to one separator.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(FolderModel(fs, PathStyle::Posix, {"/"}, c.folder).game_dir(), c.game_dir);
  }
}

TEST_F(PosixModel, AFolderThatCannotBeReadChangesNothing) {
  FolderModel model(fs, PathStyle::Posix, {"/"}, "/home/ann");
  // A copy, taken before the failing call. A reference to the model's own list would compare that
  // list with itself.
  const std::vector<Entry> before = model.entries();
  EXPECT_EQ(code_of([&] { model.enter("/home/ann/gone"); }), kInvalidFilename);
  EXPECT_EQ(model.entries(), before);
  EXPECT_EQ(model.current(), "/home/ann");
}

TEST_F(PosixModel, AStartFolderThatCannotBeReadShowsItsChainAlone) {
  // The constructor bears what enter reports as an error, so a model can be had even when the
  // start folder is gone. The chain is made from the path's text, with no subfolders after it, and
  // the model can still move on to a readable folder.
  FolderModel model(fs, PathStyle::Posix, {"/"}, "/gone/away");
  EXPECT_EQ(paths_of(model), (std::vector<std::string>{"/", "/gone", "/gone/away"}));
  EXPECT_EQ(model.current(), "/gone/away");
  EXPECT_EQ(model.current_entry(), 2u);
  model.enter("/tmp");
  EXPECT_EQ(model.current(), "/tmp");
}

TEST_F(PosixModel, EachRootKeepsTheFolderItWasLeftAt) {
  // "/" and "/home/ann" both lead to the start folder, and the longer one is chosen. The last root
  // has no folder behind it and serves the failing choice at the end.
  FolderModel model(fs, PathStyle::Posix, {"/", "/home/ann", "/media/usb", "/media/gone"}, "/home/ann/games");
  EXPECT_EQ(model.chosen_root(), 1u);            // the longest root the folder lies on
  EXPECT_EQ(model.entries().front().path, "/");  // the chain still starts at "/"

  // A root not visited yet opens at the root itself, here "/".
  model.choose_root(0);
  EXPECT_EQ(model.current(), "/");
  // /tmp lies on no other root than "/", so root 0 stays chosen and /tmp becomes the folder it is
  // left at.
  model.enter("/tmp");
  EXPECT_EQ(model.chosen_root(), 0u);
  model.choose_root(2);
  EXPECT_EQ(model.current(), "/media/usb");
  model.enter("/media/usb/Hry");
  // The start folder counts as the place this root was left at, though enter was never called for
  // it.
  model.choose_root(1);
  EXPECT_EQ(model.current(), "/home/ann/games");
  model.choose_root(0);
  EXPECT_EQ(model.current(), "/tmp");
  model.choose_root(2);
  EXPECT_EQ(model.current(), "/media/usb/Hry");

  // A root that cannot be entered: the error, the list stays, the selector shows it.
  const std::vector<Entry> before = model.entries();
  // The selector and the list part here: the chosen root moves to 3 while the entries and the
  // current folder stay at /media/usb/Hry.
  EXPECT_EQ(code_of([&] { model.choose_root(3); }), kInvalidFilename);
  EXPECT_EQ(model.chosen_root(), 3u);
  EXPECT_EQ(model.entries(), before);
  EXPECT_EQ(model.current(), "/media/usb/Hry");
}

TEST_F(PosixModel, TheRootIsAddedWhenNoneIsGiven) {
  const FolderModel model(fs, PathStyle::Posix, {}, "/tmp");
  EXPECT_EQ(model.roots(), (std::vector<std::string>{"/"}));
  EXPECT_EQ(model.root_label(0), "/");
}

TEST_F(PosixModel, FolderQueriesGoThroughTheFileSystemGiven) {
  // No fault is armed, so the wrapper just passes calls on. The model reaches the tree only
  // through it, and the last entry, a subfolder, can only be known from a listing.
  files::FaultyFileSystem faulty(fs);
  const FolderModel model(faulty, PathStyle::Posix, {"/"}, "/home/ann");
  EXPECT_EQ(model.entries().back().path, "/home/ann/.wine");
}

// Which subfolders a player is shown, in what order: a table over the
// in-memory file system, whose listing comes in no order.
TEST(ShownSubfolders, CaseBlindOrderAndEachSystemsHiddenFolders) {
  // The rows are chosen so that byte order fails: it would put "C" before "a" and ".Dosbox" before
  // ".a". "ábc" comes last since its first UTF-8 byte, 0xC3, is above the ASCII letters, and "..x"
  // comes first since a dot sorts before letters.
  const struct {
    const char* what;
    PathStyle style;
    std::vector<std::string> folders;  // made in /f; a leading "*" gives Windows' hidden attribute
    std::vector<std::string> plain;
    // Names shown after the plain ones, not names left out. In the Windows rows it stays empty, as
    // folders with the attribute appear in neither list.
    std::vector<std::string> hidden;
  } cases[] = {
      // (Case variants of one name, which byte order sorts, cannot stand side
      // by side here: the disk's own test has them.)
      {"ASCII case ignored, other bytes as they are",
       PathStyle::Posix,
       {"b", "C", "a", "ábc", "Zed"},
       {"a", "b", "C", "Zed", "ábc"},
       {}},
      {"POSIX: names beginning with \".\" apart, in the same order",
       PathStyle::Posix,
       {".wine", "games", ".Dosbox", "..x", ".a"},
       {"games"},
       {"..x", ".a", ".Dosbox", ".wine"}},
      {"POSIX: no attribute hides a folder", PathStyle::Posix, {"*kept", "b"}, {"b", "kept"}, {}},
      {"Windows: a name beginning with \".\" is a folder like the others",
       PathStyle::Windows,
       {"b", ".wine", "A"},
       {".wine", "A", "b"},
       {}},
      {"Windows: the system's hidden folders are left out",
       PathStyle::Windows,
       {"*System Volume Information", "Hry", "*.hidden"},
       {"Hry"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.make_folder("/f");
    // No row expects this file, so it would fail every case if files were listed.
    fs.put("/f/file", "");
    for (const std::string& f : c.folders) {
      const bool hidden = f[0] == '*';
      // The star is only a mark of the table and is cut off before the folder is made: "*kept"
      // becomes /f/kept, then gets the attribute.
      fs.make_folder("/f/" + f.substr(hidden ? 1 : 0));
      if (hidden) fs.set_hidden("/f/" + f.substr(1), true);
    }
    const ShownSubfolders shown = shown_subfolders(fs, "/f", c.style);
    EXPECT_EQ(shown.plain, c.plain);
    EXPECT_EQ(shown.hidden, c.hidden);
  }
}

class WindowsModel : public ::testing::Test {
 protected:
  // No folder is made for a:, which makes it the drive that cannot be entered. The folder
  // server/share stands for the network share \\server\share.
  WindowsModel() {
    // The in-memory file system takes "c:\Hry" as the folder "c:" under its root.
    for (const char* f :
         {"c:/Hry/Hvězdná stezka/data", "c:/Hry/Other", "c:/Windows", "d:/Star", "server/share/games/star"}) {
      fs.make_folder(f);
    }
  }
  MemoryFileSystem fs;
  // Indexes 0 to 2 in the selector. They are in lower case, while some tests start from "C:\\", so
  // finding the chosen root must ignore case.
  const std::vector<std::string> drives{"a:\\", "c:\\", "d:\\"};
};

TEST_F(WindowsModel, TheChainFromTheDriveRoot) {
  FolderModel model(fs, PathStyle::Windows, drives, "C:\\Hry");
  const std::vector<Entry> expected = {
      {"C:\\", "C:\\", 0},
      {"C:\\Hry", "Hry", 1},
      {"C:\\Hry\\Hvězdná stezka", "Hvězdná stezka", 2},
      {"C:\\Hry\\Other", "Other", 2},
  };
  EXPECT_EQ(model.entries(), expected);
  EXPECT_EQ(model.current_entry(), 1u);
  // "C:\\" is recognised as the listed "c:\\": no fourth root is added, and the selector keeps its
  // own spelling while the entries keep that of the folder given.
  EXPECT_EQ(model.roots(), drives);
  EXPECT_EQ(model.chosen_root(), 1u);
  EXPECT_EQ(model.root_label(1), "c:");
  EXPECT_EQ(model.game_dir(), "C:\\Hry\\");

  model.enter("C:\\Hry\\Hvězdná stezka");
  EXPECT_EQ(model.entries().back(), (Entry{"C:\\Hry\\Hvězdná stezka\\data", "data", 3}));
  EXPECT_EQ(model.game_dir(), "C:\\Hry\\Hvězdná stezka\\");
  model.enter("C:\\");
  EXPECT_EQ(paths_of(model), (std::vector<std::string>{"C:\\", "C:\\Hry", "C:\\Windows"}));
  EXPECT_EQ(model.current(), "C:\\");
  EXPECT_EQ(model.game_dir(), "C:\\");  // a drive's root keeps its one backslash
}

TEST_F(WindowsModel, ANetworkFolderHasItsShareAsRootAndInTheSelector) {
  FolderModel model(fs, PathStyle::Windows, drives, "\\\\server\\share\\games");
  // Server and share together form the one root at level 0, with no entry for the server alone. So
  // games is at level 1 and star at level 2.
  EXPECT_EQ(paths_of(model), (std::vector<std::string>{"\\\\server\\share\\", "\\\\server\\share\\games",
                                                       "\\\\server\\share\\games\\star"}));
  EXPECT_EQ(model.entries()[0].name, "\\\\server\\share\\");
  EXPECT_EQ(model.entries()[2].level, 2);
  EXPECT_EQ(model.current_entry(), 1u);
  // An assertion that ends the test, because the next lines index the fourth root.
  ASSERT_EQ(model.roots().size(), 4u);
  EXPECT_EQ(model.roots()[3], "\\\\server\\share\\");
  EXPECT_EQ(model.root_label(3), "\\\\server\\share");
  EXPECT_EQ(model.chosen_root(), 3u);

  // Moving up to the share's root changes where that root was left; otherwise choosing it again
  // below would lead back to games.
  model.enter(model.entries()[0].path);
  EXPECT_EQ(model.game_dir(), "\\\\server\\share\\");
  model.choose_root(1);
  EXPECT_EQ(model.current(), "c:\\");
  model.choose_root(3);
  EXPECT_EQ(model.current(), "\\\\server\\share\\");
}

TEST_F(WindowsModel, ADriveOpensAtItsOwnFolderFirstThenWhereItWasLeft) {
  // The last argument gives the folder a root opens at when first chosen. Here d: has one of its
  // own and the other roots open at themselves.
  FolderModel model(fs, PathStyle::Windows, drives, "c:\\Hry",
                    [](const std::string& root) { return root == "d:\\" ? std::string("d:\\Star") : root; });
  model.choose_root(2);
  EXPECT_EQ(model.current(), "d:\\Star");
  EXPECT_EQ(model.chosen_root(), 2u);
  // This replaces d:\Star as the folder d: was left at. The second choice of the drive must then
  // give d:\, so the function is no longer what decides.
  model.enter("d:\\");
  model.choose_root(1);
  EXPECT_EQ(model.current(), "c:\\Hry");
  model.choose_root(2);
  EXPECT_EQ(model.current(), "d:\\");

  // A drive without a medium: the error, and the selector shows it all the same.
  EXPECT_EQ(code_of([&] { model.choose_root(0); }), kInvalidFilename);
  EXPECT_EQ(model.chosen_root(), 0u);
  EXPECT_EQ(model.current(), "d:\\");
}

}  // namespace
}  // namespace starcz
