// Path arithmetic of the folder dialog and the folder look-ups it uses.
#include "shell/fltk/folder_paths.h"

#include <gtest/gtest.h>

#include "files/files.h"
#include "shell/fltk/volume_roots.h"
#include "support/test_util.h"

namespace starcz::test {
namespace {

using namespace starcz::fltk;

// The trailing slash of "/home/ann/" adds no empty step to the chain and no empty name, while the
// game folder ends in exactly one slash whether or not the input had it. A doubled slash inside a
// path is kept as written: "/a//b" goes from "/a" straight to "/a//b".
TEST(FolderPaths, ChainNameAndGameDir) {
  struct Case {
    std::string folder;
    std::vector<std::string> chain;
    std::string name, game_dir;
  };
  const Case cases[] = {
      {"/", {"/"}, "/", "/"},
      {"/home", {"/", "/home"}, "home", "/home/"},
      {"/home/ann/", {"/", "/home", "/home/ann"}, "ann", "/home/ann/"},
      {"/a//b", {"/", "/a", "/a//b"}, "b", "/a//b/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(folder_chain(c.folder), c.chain);
    EXPECT_EQ(folder_name(c.folder), c.name);
    EXPECT_EQ(game_dir_of(c.folder), c.game_dir);
  }
  // The root already ends in a slash, so joining must not give "//tmp".
  EXPECT_EQ(subfolder("/", "tmp"), "/tmp");
  EXPECT_EQ(subfolder("/tmp", "x"), "/tmp/x");
}

TEST(FolderPaths, RootOfTakesTheLongestRootAFolderLiesOn) {
  const std::vector<std::string> roots{"/", "/home/ann", "/media/ann/USB"};
  EXPECT_EQ(root_of("/home/ann/games", roots), "/home/ann");
  EXPECT_EQ(root_of("/home/ann", roots), "/home/ann");
  // "/home/annie" begins with the characters of "/home/ann" but goes on with "i" instead of a
  // slash, so it falls back to "/". A plain prefix comparison would pick the wrong root here.
  EXPECT_EQ(root_of("/home/annie", roots), "/");
  EXPECT_EQ(root_of("/media/ann/USB/star", roots), "/media/ann/USB");
  EXPECT_EQ(root_of("/usr", roots), "/");
}

TEST(ListSubfolders, FoldersAndLinksToFoldersInPlayerOrderWithoutHiddenOnes) {
  TempDir tmp;
  for (const char* name : {"b", "A", "a", "C", ".hidden"}) fs::create_directory(tmp.path() / name);
  write_bytes(tmp.path() / "file", "");
  fs::create_directory_symlink(tmp.path() / "b", tmp.path() / "link");
  fs::create_symlink(tmp.path() / "file", tmp.path() / "filelink");
  // Byte order would give A, C, a, b; the expected order ignores case and puts "A" before "a". The
  // link to a folder is listed, the link to a file is not.
  EXPECT_EQ(files::native().list_subfolders(tmp.path().string()),
            (std::vector<std::string>{"A", "a", "b", "C", "link"}));
  EXPECT_TRUE(files::native().folder_exists(tmp.path().string()));
  EXPECT_FALSE(files::native().folder_exists((tmp.path() / "file").string()));
}

TEST(ListSubfolders, AFolderThatIsNotThereFailsWithInvalidFilename) {
  TempDir tmp;
  try {
    files::native().list_subfolders((tmp.path() / "missing").string());
    // Reached when nothing was thrown: an empty list would hide the error from the caller.
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.code(), kInvalidFilename);
  }
}

TEST(VolumeRoots, TheRootFirstThenHome) {
  TempDir home;
  const auto roots = file_system_roots(home.path().string(), "nobody-here");
  // Further roots depend on the machine, so just the first two are pinned down.
  ASSERT_GE(roots.size(), 2u);
  EXPECT_EQ(roots[0], "/");
  EXPECT_EQ(roots[1], home.path().string());
  EXPECT_EQ(file_system_roots((home.path() / "missing").string(), "")[0], "/");
  // A home folder that does not exist is left out instead of being offered as a root.
  for (const std::string& r : file_system_roots((home.path() / "missing").string(), "")) {
    EXPECT_NE(r, (home.path() / "missing").string());
  }
}

}  // namespace
}  // namespace starcz::test
