// floor_straight ARCHIVE DATADIR: the least the three archive stages do
// together when nothing is written into the package. Under the game's lock,
// the old archive's header is read once and the data folder listed once;
// the new archive grows beside the old one as star.dat.tmp, straight from it
// (the kernel copies each run of neighbouring entries the package does not
// ship in one call, cut only where the early write-back starts) and from the
// shipped files, the header last; it gets the old one's mode, is flushed,
// renamed over it, and the folder flushed.
#include <dirent.h>
#include <sys/file.h>

#include <unordered_map>

#include "archive/directory.h"
#include "archive/old_archive.h"
#include "floor.h"

using namespace starcz::bench::floor;

namespace {

// The shipped files by folded name, as the folder names them.
std::unordered_map<std::string, std::string> shipped_files(int dir) {
  std::unordered_map<std::string, std::string> names;
  DIR* d = fdopendir(checked(::dup(dir), "dup"));
  if (d == nullptr) die("fdopendir");
  while (const dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.' || (e->d_type != DT_REG && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN)) {
      continue;
    }
    names.emplace(folded(e->d_name), e->d_name);
  }
  ::closedir(d);
  return names;
}

// Entries of the old archive waiting to go in one copy.
struct Run {
  off_t from = 0;
  off_t to = 0;
  std::size_t length = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const Timer timer;
  const std::string path = argv[1];
  const std::string folder = path.substr(0, path.rfind('/'));
  const std::string base = path.substr(path.rfind('/') + 1);
  const std::string temp = base + ".tmp";
  const int game = checked(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), folder);
  // For writing: a read-only archive fails first, as the installer's does.
  const int old_archive = checked(::openat(game, base.c_str(), O_RDWR | O_CLOEXEC), path);
  const char* const lock_name = starcz::OldArchive::kLockName;
  const int lock = checked(::openat(game, lock_name, O_RDWR | O_CREAT | O_CLOEXEC, 0666), lock_name);
  checked(::flock(lock, LOCK_EX | LOCK_NB), "flock");
  struct stat old_info {};
  checked(::fstat(old_archive, &old_info), "fstat");
  // The directory as the unpacking reads it: the header's last byte is not kept.
  std::vector<std::uint8_t> header = read_all(old_archive, starcz::kDataStart, 0, "header");
  header.back() = 0;

  const int dir = checked(::open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC), argv[2]);
  const std::unordered_map<std::string, std::string> shipped = shipped_files(dir);
  // Under the game's lock no other run writes here: an earlier run's file is emptied.
  const int out = checked(::openat(game, temp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666), temp);
  WriteBack write_back(out);

  Run run;
  const auto copy_run = [&] {
    if (run.length > 0) copy_range(old_archive, run.from, out, run.to, run.length, base, &write_back);
    run = Run{};
  };
  // A later slot of a name takes the bytes of its first slot, as it found
  // that slot's file in the folder.
  std::unordered_map<std::string, std::pair<off_t, std::size_t>> ranges;
  std::vector<std::uint8_t> new_header(header.begin(), header.end() - 1);
  std::int64_t total = 0;
  for (const starcz::DirectoryEntry& e : starcz::walk_directory(header)) {
    if (total > starcz::kMaxOffset) die("archive too large");
    const off_t to = starcz::kDataStart + static_cast<off_t>(total);
    const std::string name = folded(e.name);
    std::size_t size = 0;
    if (const auto file = shipped.find(name); file != shipped.end()) {
      copy_run();
      // For writing, as the unpacking opens a shipped file: a read-only one fails.
      const int fd = checked(::openat(dir, file->second.c_str(), O_RDWR | O_CLOEXEC), file->second);
      struct stat info {};
      checked(::fstat(fd, &info), "fstat");
      size = static_cast<std::size_t>(info.st_size);
      copy_range(fd, 0, out, to, size, file->second, &write_back);
      ::close(fd);
    } else {
      if (e.placeholder) die(e.name + ": not in the package");
      const auto [range, first] =
          ranges.try_emplace(name, starcz::kDataStart + off_t{e.offset}, static_cast<std::size_t>(e.length));
      const auto [from, length] = range->second;
      size = length;
      if (length > 0) {
        if (run.length > 0 && from != run.from + static_cast<off_t>(run.length)) copy_run();
        if (run.length == 0) run = Run{from, to, 0};
        run.length += length;
      }
    }
    const std::size_t at = starcz::kDirectoryStart + static_cast<std::size_t>(e.slot) * starcz::kSlotSize;
    starcz::DirSlot slot{};
    std::copy_n(header.begin() + static_cast<std::ptrdiff_t>(at), slot.size(), slot.begin());
    slot = starcz::WriteSlotOffset(slot, static_cast<std::int32_t>(total));
    std::copy(slot.begin(), slot.end(), new_header.begin() + static_cast<std::ptrdiff_t>(at));
    total += static_cast<std::int64_t>(size);
  }
  copy_run();
  if (::pwrite(out, new_header.data(), new_header.size(), 0) != static_cast<ssize_t>(new_header.size())) {
    die("header");
  }
  write_back.written(new_header.size());
  checked(::fchmod(out, old_info.st_mode & 07777), "fchmod");
  checked(::fsync(out), "fsync");
  checked(::renameat(game, temp.c_str(), game, base.c_str()), "renameat");
  checked(::fsync(game), "fsync folder");
  ::close(old_archive);
  ::close(out);
  ::close(dir);
  // Removed while still locked, as the installer's lock is.
  checked(::unlinkat(game, lock_name, 0), lock_name);
  ::close(lock);
  ::close(game);
  timer.print();
  return 0;
}
