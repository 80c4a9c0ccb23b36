// The running process on POSIX: its program's path and its current folder (no drives).
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "files/errors.h"
#include "files/host.h"
#include "files/resolve_posix.h"

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

namespace starcz::files {
namespace {

class PosixHost final : public Host {
 public:
  std::string current_folder() override {
    // A current folder whose path does not fit makes getcwd fail, and "/" is returned.
    std::vector<char> buffer(PATH_MAX + 1);
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return "/";
    return buffer.data();
  }

  std::vector<std::string> drives() override { return {}; }

  std::string program_path() override {
#ifdef __APPLE__
    std::uint32_t length = 0;
    // With no room given, this call only sets length to the size needed, terminator included.
    _NSGetExecutablePath(nullptr, &length);
    std::string raw(length, '\0');
    if (_NSGetExecutablePath(raw.data(), &length) != 0) throw EInOutError(kFileNotFound);
    const char* link = raw.c_str();
#else
    const char* link = "/proc/self/exe";
#endif
    // Links are followed to the real file; given a null buffer, realpath allocates its result with
    // malloc, hence the free below.
    char* real = ::realpath(link, nullptr);
    if (real == nullptr) posix::fail(errno, link);
    std::string path(real);
    std::free(real);
    return path;
  }
};

}  // namespace

Host& native_host() {
  // Built on the first call and shared by every caller, so none may delete it.
  static PosixHost host;
  return host;
}

}  // namespace starcz::files
