// POSIX path handling for the file layer: "\" separates like "/", names match
// without regard to ASCII case as on Windows, and errno becomes our codes.
#pragma once

#include <sys/stat.h>

#include <string>

namespace starcz::files::posix {

struct Resolved {
  std::string path;     // the name on the disk, or the name a new file gets
  int error = 0;        // 0 when the path exists, else the errno of stat()
  struct stat info {};  // valid when the path exists

  bool exists() const { return error == 0; }
};

// Finds a path on the disk: each component exactly first, else its first
// case variant in byte order. A missing last component keeps its spelling.
Resolved resolve(const std::string& path);

// The folder that holds a path ("." for a bare name).
std::string folder_of(const std::string& path);

// The file layer's code for an errno met on a path.
int io_code(int error, const std::string& path);
[[noreturn]] void fail(int error, const std::string& path);

}  // namespace starcz::files::posix
