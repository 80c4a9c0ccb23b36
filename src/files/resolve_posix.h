// POSIX path handling for the file layer: "\" separates like "/", names match
// without regard to ASCII case as on Windows, and errno becomes our codes.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace starcz::files::posix {

struct Resolved {
  std::string path;     // the name on the disk, or the name a new file gets
  int error = 0;        // 0 when the path exists, else the errno of stat()
  struct stat info {};  // valid when the path exists

  bool exists() const { return error == 0; }
};

// Finds a path on the disk: each component exactly first, else its first
// case variant in byte order. A missing last component keeps its spelling.
// `creating`: the caller creates the file at once if it is missing.
Resolved resolve(const std::string& path, bool creating = false);

// The path with each existing name as its folder lists it (FileSystem::
// listed_path), every folder on the way read: the exact look-up finds a file
// on a case-blind disk under any spelling and so cannot tell.
std::string listed_path(const std::string& path);

// The folder that holds a path ("." for a bare name).
std::string folder_of(const std::string& path);

// The file layer's code for an errno met on a path.
int io_code(int error, const std::string& path);
[[noreturn]] void fail(int error, const std::string& path);

// The names in a folder (resolved like any path) that keep() accepts and that
// are not hidden (with `with_hidden`: hidden ones too), "." and ".." aside, unsorted. Fails with
// EInOutError when it cannot be read; a missing folder is a missing folder on the path of its entries (code
// 3).
std::vector<std::string> read_folder(const std::string& folder,
                                     bool (*keep)(int folder_fd, const dirent& entry),
                                     bool with_hidden = false);

}  // namespace starcz::files::posix
