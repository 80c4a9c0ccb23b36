// floor_unpack ARCHIVE DATADIR: the least a safe unpacking does. The held
// folder's listing answers the existence tests; the record lists the names
// and is on the disk before the first has a file; each entry grows unnamed
// (O_TMPFILE), copied by the kernel, and is named (linkat) only when whole,
// after its record line; four writers side by side.
#include <dirent.h>
#include <sys/file.h>

#include <atomic>
#include <set>
#include <thread>

#include "archive/directory.h"
#include "archive/entry_name.h"
#include "floor.h"

using namespace starcz::bench::floor;

namespace {

// One entry to copy out: start is a position in the whole archive file, with kDataStart already
// added.
struct Job {
  std::string name;
  off_t start;
  std::size_t length;
};

// closedir also closes the descriptor it works on, so it gets a duplicate and dir stays usable.
// Names are folded to capitals, so lookups must fold theirs as well.
std::set<std::string> listing(int dir) {
  std::set<std::string> names;
  DIR* d = fdopendir(checked(::dup(dir), "dup"));
  if (d == nullptr) die("fdopendir");
  while (const dirent* e = ::readdir(d)) names.insert(folded(e->d_name));
  ::closedir(d);
  return names;
}

// Linking straight from the descriptor can be refused for lack of privilege; the link under /proc
// then reaches the same unnamed file. An existing name fails both ways and ends the program, so
// nothing is replaced.
void name_open_file(int fd, int dir, const std::string& name) {
  if (::linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0) return;
  const std::string by_name = "/proc/self/fd/" + std::to_string(fd);
  checked(::linkat(AT_FDCWD, by_name.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW), "linkat " + name);
}

void write_small(int dir, const char* name, const std::uint8_t* data, std::size_t size) {
  const int fd = checked(::openat(dir, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666), name);
  write_all(fd, data, size, name);
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const Timer timer;
  const int dir = checked(::open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC), argv[2]);
  const int lock = checked(::openat(dir, kLock, O_RDWR | O_CREAT | O_CLOEXEC, 0666), kLock);
  // The lock is taken before the folder is listed, so another run that takes it cannot change the
  // answers. LOCK_NB exits at once instead of waiting, and the descriptor stays open until the
  // program ends, which keeps the lock held.
  checked(::flock(lock, LOCK_EX | LOCK_NB), "flock");
  const std::set<std::string> present = listing(dir);

  const int archive = checked(::open(argv[1], O_RDONLY | O_CLOEXEC), argv[1]);
  const std::vector<std::uint8_t> header = read_all(archive, starcz::kDataStart, 0, "header");
  std::vector<Job> jobs;
  std::set<std::string> names;
  std::string record_text;
  for (const starcz::DirectoryEntry& e : starcz::walk_directory(header)) {
    if (e.placeholder) continue;
    // A name that fails the test ends the walk, not just this entry; the jobs gathered before it
    // still run.
    if (!starcz::is_entry_name(e.name)) break;
    const std::string name = folded(e.name);
    // The first of several equal names wins, even where they differ only in case: after "A.TXT",
    // "a.txt" is passed over.
    if (!names.insert(name).second) continue;
    if (present.count(name) != 0) {
      // A translated file is kept; it must still open.
      ::close(checked(::openat(dir, e.name.c_str(), O_RDWR | O_CLOEXEC), e.name));
      continue;
    }
    jobs.push_back({e.name, starcz::kDataStart + off_t{e.offset}, static_cast<std::size_t>(e.length)});
    record_text += e.name + '\n';
  }
  // The writers share this descriptor, and O_APPEND puts each line at the current end, so lines do
  // not overwrite one another.
  const int record =
      checked(::openat(dir, kRecord, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0666), kRecord);
  write_all(record, record_text.data(), record_text.size(), kRecord);
  checked(::fdatasync(record), "fdatasync");
  // floor_rebuild takes the header's first byte from AA.tmp and the directory from star.cze.
  write_small(dir, "AA.tmp", header.data(), 1);
  write_small(dir, "star.cze", header.data(), header.size());

  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // fetch_add hands each index to one writer only; a writer stops when its index reaches the
    // number of jobs.
    for (std::size_t k; (k = next.fetch_add(1)) < jobs.size();) {
      const Job& job = jobs[k];
      const int fd = checked(::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666), "O_TMPFILE");
      // Both positions are passed explicitly, so the writers can share the archive's descriptor
      // without moving each other's place.
      copy_range(archive, job.start, fd, 0, job.length, job.name);
      struct stat info {};
      checked(::fstat(fd, &info), "fstat");
      // The spaces in this line matter: floor_emptying takes lines as names until it meets one
      // holding a space.
      const std::string line = std::to_string(info.st_size) + ' ' + std::to_string(info.st_mtim.tv_nsec) +
                               ' ' + std::to_string(info.st_ino) + ' ' + job.name + '\n';
      write_all(record, line.data(), line.size(), kRecord);
      name_open_file(fd, dir, job.name);
      ::close(fd);
    }
  };
  std::vector<std::thread> writers;
  // Three threads and the main one make four writers. The joins must come before the closes, as
  // the writers use all three descriptors.
  for (int t = 1; t < 4; ++t) writers.emplace_back(work);
  work();
  for (std::thread& t : writers) t.join();
  ::close(record);
  ::close(archive);
  ::close(dir);
  timer.print();
  return 0;
}
