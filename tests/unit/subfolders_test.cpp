// The POSIX file layer's folder listing on the real disk, and the folder
// dialog's order over it: subfolders (links to folders count) and, apart,
// the hidden ones.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <algorithm>

#include "files/errors.h"
#include "files/files.h"
#include "shell/folder_model.h"
#include "support/test_util.h"

namespace starcz::test {
namespace {

TEST(ListSubfolders, FoldersAndLinksToFoldersInPlayerOrderWithoutHiddenOnes) {
  TempDir tmp;
  // Names that differ only by case can't share a folder on a file system that ignores case, so
  // this set needs one that tells "A" from "a".
  for (const char* name : {"b", "A", "a", "C", ".hidden"}) fs::create_directory(tmp.path() / name);
  write_bytes(tmp.path() / "file", "");
  fs::create_directory_symlink(tmp.path() / "b", tmp.path() / "link");
  // A link counts by what it leads to: this one leads to a file, so it must stay out of the list.
  fs::create_symlink(tmp.path() / "file", tmp.path() / "filelink");
  // Case decides only between names otherwise equal: "b" comes before "C", though in byte order
  // 'C' (67) precedes 'b' (98), and "A" comes before "a".
  EXPECT_EQ(shown_subfolders(files::native(), tmp.path().string(), PathStyle::Posix).plain,
            (std::vector<std::string>{"A", "a", "b", "C", "link"}));
  EXPECT_TRUE(files::native().folder_exists(tmp.path().string()));
  EXPECT_FALSE(files::native().folder_exists((tmp.path() / "file").string()));
}

TEST(ListSubfolders, HiddenFoldersApartInTheSameOrder) {
  TempDir tmp;
  for (const char* name : {".wine", ".Dosbox", ".a", "..x", "visible"})
    fs::create_directory(tmp.path() / name);
  // A dot name alone is not enough: a plain file belongs in neither list.
  write_bytes(tmp.path() / ".profile", "");
  // The link's own name decides, not its target's: ".link" is hidden although it leads to
  // "visible".
  fs::create_directory_symlink(tmp.path() / "visible", tmp.path() / ".link");
  const ShownSubfolders shown = shown_subfolders(files::native(), tmp.path().string(), PathStyle::Posix);
  EXPECT_EQ(shown.hidden, (std::vector<std::string>{"..x", ".a", ".Dosbox", ".link", ".wine"}));
  EXPECT_EQ(shown.plain, (std::vector<std::string>{"visible"}));

  // The file layer lists them all, unsorted: no attribute hides a folder on POSIX.
  std::vector<std::string> names;
  for (const files::Subfolder& sub : files::native().list_subfolders(tmp.path().string())) {
    EXPECT_FALSE(sub.hidden) << sub.name;
    names.push_back(sub.name);
  }
  // Plain byte order, unlike the dialog's: 'D' (68) sorts before 'a' (97), so ".Dosbox" now
  // precedes ".a".
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"..x", ".Dosbox", ".a", ".link", ".wine", "visible"}));
}

TEST(ListSubfolders, AFolderThatIsNotThereFailsWithInvalidFilename) {
  TempDir tmp;
  EXPECT_EQ(code_of([&] { files::native().list_subfolders((tmp.path() / "missing").string()); }),
            kInvalidFilename);
  // The error must come through the dialog's layer too; an empty result would look like a folder
  // without subfolders.
  EXPECT_EQ(code_of([&] {
              shown_subfolders(files::native(), (tmp.path() / "missing").string(), PathStyle::Posix);
            }),
            kInvalidFilename);
}

}  // namespace
}  // namespace starcz::test
#endif
