// floor_emptying DATADIR: the least a safe emptying does: it deletes the
// names the unpacking's record lists (up to eight deleters side by side, as
// the disk waits on each), then AA.tmp, the record and the lock.
#include <atomic>
#include <thread>

#include "floor.h"

using namespace starcz::bench::floor;

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const Timer timer;
  const int dir = checked(::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC), argv[1]);
  const int record = checked(::openat(dir, kRecord, O_RDONLY | O_CLOEXEC), kRecord);
  struct stat info {};
  checked(::fstat(record, &info), "fstat");
  const std::vector<std::uint8_t> text = read_all(record, static_cast<std::size_t>(info.st_size), 0, kRecord);
  ::close(record);
  // The names come first, one a line; the lines after them hold a space.
  std::vector<std::string> names;
  for (std::size_t at = 0; at < text.size();) {
    const auto end = std::find(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), '\n');
    std::string line(text.begin() + static_cast<std::ptrdiff_t>(at), end);
    if (line.find(' ') != std::string::npos) break;
    names.push_back(std::move(line));
    at = static_cast<std::size_t>(end - text.begin()) + 1;
  }
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t k; (k = next.fetch_add(1)) < names.size();) {
      checked(::unlinkat(dir, names[k].c_str(), 0), names[k]);
    }
  };
  std::vector<std::thread> deleters;
  const std::size_t threads = std::clamp<std::size_t>(names.size() / 64, 1, 8);
  for (std::size_t t = 1; t < threads; ++t) deleters.emplace_back(work);
  work();
  for (std::thread& t : deleters) t.join();
  for (const char* name : {"AA.tmp", kRecord, kLock}) checked(::unlinkat(dir, name, 0), name);
  ::close(dir);
  timer.print();
  return 0;
}
