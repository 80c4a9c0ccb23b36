// Path arithmetic of the folder dialog for POSIX and Windows paths: chains
// from "/", from drive roots and from network roots, names, subfolders, and
// the root a folder lies on.
#include "shell/folder_paths.h"

#include <gtest/gtest.h>

namespace starcz {
namespace {

// One path with its expected chain, from the root down to the folder itself. The name is the last
// component, or the whole root when the folder is a root.
struct ChainCase {
  PathStyle style;
  std::string folder;
  std::vector<std::string> chain;
  std::string name;
};

// Windows paths come out normalised: slashes become backslashes, doubled and trailing separators
// go, and "d:" becomes "d:\". POSIX paths keep a doubled slash inside, so "/a//b" stays as
// written, and an empty path counts as "/". A server and its share form one root and are never
// split.
TEST(FolderPaths, ChainsAndNames) {
  const PathStyle P = PathStyle::Posix, W = PathStyle::Windows;
  const ChainCase cases[] = {
      {P, "/", {"/"}, "/"},
      {P, "", {"/"}, "/"},
      {P, "/home", {"/", "/home"}, "home"},
      {P, "/home/ann/", {"/", "/home", "/home/ann"}, "ann"},
      {P, "/a//b", {"/", "/a", "/a//b"}, "b"},
      {P, "/.wine/drive_c", {"/", "/.wine", "/.wine/drive_c"}, "drive_c"},
      {P, "/a\\b", {"/", "/a\\b"}, "a\\b"},  // a backslash is part of a POSIX name
      {W, "c:\\", {"c:\\"}, "c:\\"},
      {W, "C:\\Hry\\Hvězdná stezka", {"C:\\", "C:\\Hry", "C:\\Hry\\Hvězdná stezka"}, "Hvězdná stezka"},
      {W, "d:", {"d:\\"}, "d:\\"},
      {W, "c:/games//star\\", {"c:\\", "c:\\games", "c:\\games\\star"}, "star"},
      {W, "\\\\server\\share", {"\\\\server\\share\\"}, "\\\\server\\share\\"},
      {W, "\\\\server\\share\\", {"\\\\server\\share\\"}, "\\\\server\\share\\"},
      {W,
       "\\\\server\\share\\games\\star",
       {"\\\\server\\share\\", "\\\\server\\share\\games", "\\\\server\\share\\games\\star"},
       "star"},
      {W, "//server/share/games", {"\\\\server\\share\\", "\\\\server\\share\\games"}, "games"},
      {W, "\\games", {"\\", "\\games"}, "games"},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(folder_chain(c.folder, c.style), c.chain);
    // The root is the first link of the chain, so each row needs at least one entry there.
    EXPECT_EQ(chain_root(c.folder, c.style), c.chain.front());
    EXPECT_EQ(folder_name(c.folder, c.style), c.name);
  }
}

// Exactly one separator joins the two parts, whether or not the parent already ends in one, as
// roots do.
TEST(FolderPaths, Subfolders) {
  EXPECT_EQ(subfolder("/", "tmp", PathStyle::Posix), "/tmp");
  EXPECT_EQ(subfolder("/tmp", "x", PathStyle::Posix), "/tmp/x");
  EXPECT_EQ(subfolder("/tmp/", ".x", PathStyle::Posix), "/tmp/.x");
  EXPECT_EQ(subfolder("d:\\", "star", PathStyle::Windows), "d:\\star");
  EXPECT_EQ(subfolder("d:\\Hry", "star", PathStyle::Windows), "d:\\Hry\\star");
  EXPECT_EQ(subfolder("\\\\srv\\share", "star", PathStyle::Windows), "\\\\srv\\share\\star");
}

// "/" matches every absolute path, so the longest match has to win.
TEST(FolderPaths, RootOfTakesTheLongestRootAFolderLiesOn) {
  const std::vector<std::string> roots{"/", "/home/ann", "/media/ann/USB"};
  const PathStyle P = PathStyle::Posix;
  EXPECT_EQ(root_of("/home/ann/games", roots, P), "/home/ann");
  EXPECT_EQ(root_of("/home/ann", roots, P), "/home/ann");
  // A root matches whole components only: "/home/ann" is a textual prefix of "/home/annie" but not
  // a parent of it.
  EXPECT_EQ(root_of("/home/annie", roots, P), "/");
  EXPECT_EQ(root_of("/media/ann/USB/star", roots, P), "/media/ann/USB");
  EXPECT_EQ(root_of("/usr", roots, P), "/");
  EXPECT_EQ(root_of("/usr", {}, P), "/");
}

// The root comes back in the spelling of the list, so "C:\Users\ann" gives "c:\", which can be
// looked up among the listed roots. Without a match the folder's own root is returned.
TEST(FolderPaths, WindowsRootsMatchWithoutRegardToCaseOrSeparator) {
  const std::vector<std::string> drives{"a:\\", "c:\\", "d:\\"};
  const PathStyle W = PathStyle::Windows;
  EXPECT_EQ(root_of("C:\\Users\\ann", drives, W), "c:\\");
  EXPECT_EQ(root_of("c:", drives, W), "c:\\");
  EXPECT_EQ(root_of("d:/Hry", drives, W), "d:\\");
  EXPECT_EQ(root_of("e:\\Hry", drives, W), "e:\\");  // not a listed drive: its own root
  EXPECT_EQ(root_of("\\\\Server\\Share\\x", {"c:\\", "\\\\server\\share\\"}, W), "\\\\server\\share\\");
  EXPECT_EQ(root_of("\\\\server\\shares\\x", {"\\\\server\\share\\"}, W), "\\\\server\\shares\\");
}

// A Windows label drops the closing backslash.
TEST(FolderPaths, RootLabels) {
  EXPECT_EQ(root_label("c:\\", PathStyle::Windows), "c:");
  EXPECT_EQ(root_label("\\\\server\\share\\", PathStyle::Windows), "\\\\server\\share");
  EXPECT_EQ(root_label("/", PathStyle::Posix), "/");
  EXPECT_EQ(root_label("/home/ann", PathStyle::Posix), "/home/ann");
}

}  // namespace
}  // namespace starcz
