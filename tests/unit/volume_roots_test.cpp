// The drive selector's places on Linux and macOS: "/", the home folder, then
// the mounted volumes, found through the file system given.
#include "shell/volume_roots.h"

#include <gtest/gtest.h>

#include "test_layers/memory_files.h"

namespace starcz {
namespace {

TEST(VolumeRoots, TheRootThenHomeThenTheMountedVolumes) {
  files::MemoryFileSystem fs;
  for (const char* f : {"/home/ann", "/media/ann/USB", "/media/CDROM", "/run/media/ann/Stick", "/mnt/data",
                        "/Volumes/Disk", "/run/media/bob/Other"}) {
    fs.make_folder(f);
  }
  EXPECT_EQ(posix_roots(fs, "/home/ann/", "ann"),
            (std::vector<std::string>{"/", "/home/ann", "/media/CDROM", "/media/ann/USB",
                                      "/run/media/ann/Stick", "/mnt/data", "/Volumes/Disk"}));
}

TEST(VolumeRoots, AHomeThatIsNoFolderIsNotOffered) {
  files::MemoryFileSystem fs;
  fs.make_folder("/home");
  fs.put("/home/file", "");
  for (const std::string home : {"", "/home/missing", "/home/file", "home/relative", "/"}) {
    SCOPED_TRACE(home);
    EXPECT_EQ(posix_roots(fs, home, ""), (std::vector<std::string>{"/"}));
  }
}

}  // namespace
}  // namespace starcz
