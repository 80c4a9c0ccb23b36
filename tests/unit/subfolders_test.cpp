// The POSIX file layer's folder listings for the folder dialog, on the real
// disk: subfolders (links to folders count) and, apart, the hidden ones.
#ifndef _WIN32
#include <gtest/gtest.h>

#include "files/errors.h"
#include "files/files.h"
#include "support/test_util.h"

namespace starcz::test {
namespace {

TEST(ListSubfolders, FoldersAndLinksToFoldersInPlayerOrderWithoutHiddenOnes) {
  TempDir tmp;
  for (const char* name : {"b", "A", "a", "C", ".hidden"}) fs::create_directory(tmp.path() / name);
  write_bytes(tmp.path() / "file", "");
  fs::create_directory_symlink(tmp.path() / "b", tmp.path() / "link");
  fs::create_symlink(tmp.path() / "file", tmp.path() / "filelink");
  EXPECT_EQ(files::native().list_subfolders(tmp.path().string()),
            (std::vector<std::string>{"A", "a", "b", "C", "link"}));
  EXPECT_TRUE(files::native().folder_exists(tmp.path().string()));
  EXPECT_FALSE(files::native().folder_exists((tmp.path() / "file").string()));
}

TEST(ListSubfolders, HiddenFoldersApartInTheSameOrder) {
  TempDir tmp;
  for (const char* name : {".wine", ".Dosbox", ".a", "..x", "visible"})
    fs::create_directory(tmp.path() / name);
  write_bytes(tmp.path() / ".profile", "");
  fs::create_directory_symlink(tmp.path() / "visible", tmp.path() / ".link");
  EXPECT_EQ(files::native().list_hidden_subfolders(tmp.path().string()),
            (std::vector<std::string>{"..x", ".a", ".Dosbox", ".link", ".wine"}));
  EXPECT_EQ(files::native().list_subfolders(tmp.path().string()), (std::vector<std::string>{"visible"}));
}

TEST(ListSubfolders, AFolderThatIsNotThereFailsWithInvalidFilename) {
  TempDir tmp;
  for (auto list : {&files::FileSystem::list_subfolders, &files::FileSystem::list_hidden_subfolders}) {
    EXPECT_EQ(code_of([&] { (files::native().*list)((tmp.path() / "missing").string()); }), kInvalidFilename);
  }
}

}  // namespace
}  // namespace starcz::test
#endif
