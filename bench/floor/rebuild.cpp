// floor_rebuild ARCHIVE DATADIR: the least a safe rebuild does. The old
// archive stays open and in place while the new one is written beside it
// (held, copied into by the kernel entry by entry, the header last, written
// back after each MiB as the installer's), gets the old one's mode, is
// flushed, renamed over it, and the folder flushed.
#include <sys/file.h>

#include "archive/directory.h"
#include "floor.h"

using namespace starcz::bench::floor;

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const Timer timer;
  const std::string path = argv[1];
  const int old_archive = checked(::open(path.c_str(), O_RDWR | O_CLOEXEC), path);
  struct stat old_info {};
  checked(::fstat(old_archive, &old_info), "fstat");
  const std::string folder = path.substr(0, path.rfind('/'));
  const std::string base = path.substr(path.rfind('/') + 1);
  const std::string temp = base + ".floor-new";
  const int game = checked(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), folder);
  const int out = checked(::openat(game, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666), temp);
  checked(::flock(out, LOCK_EX | LOCK_NB), "flock");
  WriteBack write_back(out);

  const int dir = checked(::open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC), argv[2]);
  const int cze = checked(::openat(dir, "star.cze", O_RDONLY | O_CLOEXEC), "star.cze");
  const std::vector<std::uint8_t> directory = read_all(cze, starcz::kDataStart, 0, "star.cze");
  ::close(cze);
  std::vector<std::uint8_t> header(starcz::kDataStart - 1, 0);
  const int aa = checked(::openat(dir, "AA.tmp", O_RDONLY | O_CLOEXEC), "AA.tmp");
  header[0] = read_all(aa, 1, 0, "AA.tmp")[0];
  ::close(aa);

  std::int64_t total = 0;
  for (const starcz::DirectoryEntry& e : starcz::walk_directory(directory)) {
    const int entry = checked(::openat(dir, e.name.c_str(), O_RDONLY | O_CLOEXEC), e.name);
    struct stat info {};
    checked(::fstat(entry, &info), "fstat");
    copy_range(entry, 0, out, starcz::kDataStart + total, static_cast<std::size_t>(info.st_size), e.name,
               &write_back);
    ::close(entry);
    const std::size_t at = starcz::kDirectoryStart + static_cast<std::size_t>(e.slot) * starcz::kSlotSize;
    starcz::DirSlot old_slot{};
    std::copy_n(directory.begin() + static_cast<std::ptrdiff_t>(at), old_slot.size(), old_slot.begin());
    const starcz::DirSlot slot = starcz::WriteSlotOffset(old_slot, static_cast<std::int32_t>(total));
    std::copy(slot.begin(), slot.end(), header.begin() + static_cast<std::ptrdiff_t>(at));
    total += info.st_size;
  }
  if (::pwrite(out, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size())) die("header");
  write_back.written(header.size());
  checked(::fchmod(out, old_info.st_mode & 07777), "fchmod");
  checked(::fsync(out), "fsync");
  checked(::renameat(game, temp.c_str(), game, base.c_str()), "renameat");
  checked(::fsync(game), "fsync folder");
  ::close(old_archive);
  ::close(out);
  checked(::unlinkat(dir, "star.cze", 0), "star.cze");
  ::close(dir);
  ::close(game);
  timer.print();
  return 0;
}
