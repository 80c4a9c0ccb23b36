// What a program asks of the system it runs on that is no file operation:
// where the running program lives, the folder it was started in, and the
// system's drives.
#pragma once

#include <string>
#include <vector>

namespace starcz::files {

class Host {
 public:
  virtual ~Host() = default;
  // The full path of the running program; fails with EInOutError.
  virtual std::string program_path() = 0;
  // The folder the program was started in; a root when it cannot be told.
  virtual std::string current_folder() = 0;
  // The roots of the system's drives, such as "c:\", in the system's order;
  // none on POSIX, whose volumes are folders under "/". Never throws.
  virtual std::vector<std::string> drives() = 0;
};

// The running process's (POSIX or Win32).
Host& native_host();

}  // namespace starcz::files
