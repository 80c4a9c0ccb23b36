// floor_patch EXE LIST: the least the patch stage does: the list and the
// executable read whole, the patches applied in memory, the changed span
// written back in place.
#include <string_view>

#include "floor.h"

using namespace starcz::bench::floor;

namespace {

// The next line of the list (ended by CR LF) from at; at moves past it.
std::string_view line(const std::vector<std::uint8_t>& list, std::size_t& at) {
  const std::size_t begin = at;
  while (at < list.size() && list[at] != '\r') ++at;
  const std::string_view text(reinterpret_cast<const char*>(list.data()) + begin, at - begin);
  at = std::min(list.size(), at + 2);
  return text;
}

std::vector<std::uint8_t> read_file(int fd, const std::string& what) {
  struct stat info {};
  checked(::fstat(fd, &info), "fstat");
  return read_all(fd, static_cast<std::size_t>(info.st_size), 0, what);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const Timer timer;
  const int exe_fd = checked(::open(argv[1], O_RDWR | O_CLOEXEC), argv[1]);
  const int list_fd = checked(::open(argv[2], O_RDONLY | O_CLOEXEC), argv[2]);
  const std::vector<std::uint8_t> list = read_file(list_fd, argv[2]);
  ::close(list_fd);
  std::vector<std::uint8_t> exe = read_file(exe_fd, argv[1]);
  std::size_t low = exe.size(), high = 0;
  for (std::size_t at = 0; at < list.size();) {
    std::size_t start = 0;
    for (const char digit : line(list, at)) start = start * 10 + static_cast<std::size_t>(digit - '0');
    --start;  // positions count from 1
    const std::string_view r = line(list, at);
    const std::string_view e = line(list, at);
    if (start + r.size() > exe.size()) die("patch beyond the end");
    for (std::size_t i = 0; i < r.size() && i < e.size(); ++i) {
      std::uint8_t& byte = exe[start + i];
      if (byte == static_cast<std::uint8_t>(e[i]) && byte != static_cast<std::uint8_t>(r[i])) {
        byte = static_cast<std::uint8_t>(r[i]);
        low = std::min(low, start + i);
        high = std::max(high, start + i + 1);
      }
    }
  }
  if (low < high && ::pwrite(exe_fd, exe.data() + low, high - low, static_cast<off_t>(low)) !=
                        static_cast<ssize_t>(high - low)) {
    die("pwrite");
  }
  ::close(exe_fd);
  timer.print();
  return 0;
}
