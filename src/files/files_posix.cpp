// The system's file services on POSIX: plain file descriptors, with the
// Windows rules (read-only bit, case-blind names, "\" separators) kept on top.
#define _FILE_OFFSET_BITS 64

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "files/files.h"
#include "files/folder_index_posix.h"
#include "files/interrupt.h"
#include "files/resolve_posix.h"
#include "text/ascii.h"

namespace starcz::files {
namespace {

using posix::fail;
using posix::resolve;
using posix::Resolved;

constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;
constexpr std::int64_t kWritebackStep = std::int64_t{1} << 20;

// Read-only as Windows sees it: the owner-write bit. Checked by hand because
// root would be let through by the system.
bool write_protected(const struct stat& info) {
  return (info.st_mode & S_IWUSR) == 0;
}

struct Transfer {
  std::size_t done = 0;
  int error = 0;
};

Transfer read_loop(int fd, char* buffer, std::size_t count) {
  Transfer t;
  while (t.done < count) {
    const ssize_t n = ::read(fd, buffer + t.done, std::min(count - t.done, kMaxTransfer));
    if (n > 0) {
      t.done += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      t.error = errno;
      break;
    }
  }
  return t;
}

// A full disk ends the transfer short; any other failure is an error.
Transfer write_loop(int fd, const char* buffer, std::size_t count) {
  Transfer t;
  while (t.done < count) {
    const ssize_t n = ::write(fd, buffer + t.done, std::min(count - t.done, kMaxTransfer));
    if (n > 0) {
      t.done += static_cast<std::size_t>(n);
    } else if (n == 0 || errno == ENOSPC) {
      break;
    } else if (errno != EINTR) {
      t.error = errno;
      break;
    }
  }
  return t;
}

int open_retrying(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int fsync_retrying(int fd) {
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

// The files this process has open, by file number, with the path each was
// opened under. exfat-fuse (1.3) goes down when a file open under one
// spelling of its path is renamed over through another (FUSE keeps a node
// per spelling), so such a file is replaced under the spelling it is open
// under.
class OpenSpellings {
 public:
  using Entry = std::multimap<std::pair<dev_t, ino_t>, std::string>::iterator;

  Entry add(const struct stat& info, const std::string& path) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return open_.emplace(std::make_pair(info.st_dev, info.st_ino), path);
  }
  void drop(Entry entry) {
    const std::lock_guard<std::mutex> lock(mutex_);
    open_.erase(entry);
  }
  // The spelling of `path` that the file is open under, if it is open under one.
  std::optional<std::string> of(const struct stat& info, const std::string& path) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto [first, last] = open_.equal_range(std::make_pair(info.st_dev, info.st_ino));
    for (auto at = first; at != last; ++at) {
      if (text::equal_ignoring_ascii_case(at->second, path)) return at->second;
    }
    return std::nullopt;
  }

 private:
  std::mutex mutex_;  // files may be opened and closed on several threads
  std::multimap<std::pair<dev_t, ino_t>, std::string> open_;
};

// Never destroyed: a File may outlive the statics of this file.
OpenSpellings& open_spellings() {
  static auto* const spellings = new OpenSpellings;
  return *spellings;
}

// The path an existing file is written over through. A rename gives the
// file the spelling it is given, and on a case-blind disk the exact look-up
// finds it under any spelling: so the name its folder lists. But where this
// process has the file open under a spelling that no folder lists (another
// spelling of the same names, not a name of its own), that one.
std::string path_to_replace(const Resolved& target) {
  const std::string::size_type cut = target.path.rfind('/');
  const std::string folder = cut == std::string::npos ? std::string() : target.path.substr(0, cut + 1);
  const std::optional<std::string> name = posix::listed_name(folder, target.path.substr(folder.size()));
  std::string listed = name ? folder + *name : target.path;
  const std::optional<std::string> open = open_spellings().of(target.info, target.path);
  if (open && *open != listed && posix::listed_path(*open) != *open) return *open;
  return listed;
}

enum class Mode { kExisting, kCreate, kText };

int open_descriptor(const std::string& path, Mode mode, Resolved& r) {
  r = resolve(path, mode == Mode::kCreate);
  if (r.exists()) {
    // Windows refuses to open a folder as a file, and to write a read-only file.
    if (S_ISDIR(r.info.st_mode)) throw EInOutError(kAccessDenied, r.path);
    if (mode != Mode::kText && write_protected(r.info)) throw EInOutError(kAccessDenied, r.path);
  } else if (mode != Mode::kCreate) {
    fail(r.error, r.path);
  }
  const int flags = mode == Mode::kText     ? O_RDONLY
                    : mode == Mode::kCreate ? O_RDWR | O_CREAT | O_TRUNC
                                            : O_RDWR;
  const int fd = open_retrying(r.path.c_str(), flags, 0666);
  if (fd < 0) fail(errno, r.path);
  return fd;
}

void sync_folder(const std::string& folder) {
  const int fd = open_retrying(folder.c_str(), O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) fail(errno, folder + "/.");
  // Some file systems cannot sync a folder (EINVAL); the rename stands anyway.
  const int rc = fsync_retrying(fd);
  const int error = errno;
  ::close(fd);
  if (rc != 0 && error != EINVAL) fail(error, folder + "/.");
}

bool is_plain_file(int folder_fd, const dirent& entry) {
#ifdef DT_REG
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_REG;
#endif
  struct stat info {};
  return ::fstatat(folder_fd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
}

// The copy in progress grows under one fixed name beside the target. A copy
// that was killed half-way leaves it behind; the next copy takes it over, so
// the leftover never outlives a complete run.
int create_beside(const std::string& target, mode_t mode, std::string& name) {
  name = target + ".copy.tmp";
  ::unlink(name.c_str());  // a leftover may carry a read-only source's mode
  return open_retrying(name.c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
}

bool copy_bytes(int from, int to);

// Rewrites an existing, writable target with the source's bytes.
bool copy_in_place(int in, const std::string& target) {
  const int out = open_retrying(target.c_str(), O_WRONLY | O_TRUNC, 0);
  if (out < 0) return false;
  const bool ok = copy_bytes(in, out) && fsync_retrying(out) == 0;
  return ::close(out) == 0 && ok;
}

bool copy_bytes(int from, int to) {
  std::vector<char> buffer(std::size_t{1} << 16);
  for (;;) {
    const Transfer got = read_loop(from, buffer.data(), buffer.size());
    if (got.error != 0) return false;
    if (got.done == 0) return true;
    const Transfer put = write_loop(to, buffer.data(), got.done);
    if (put.error != 0 || put.done != got.done) return false;
  }
}

bool is_link(int folder_fd, const dirent& entry) {
#ifdef DT_LNK
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_LNK;
#endif
  struct stat info {};
  return ::fstatat(folder_fd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

bool is_folder(int folder_fd, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat info {};
  return ::fstatat(folder_fd, entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

class PosixHandle final : public FileHandle {
 public:
  // `opened`: the file's stat() when it was there before it was opened,
  // counted among the open files under `path` (a new one needs no counting:
  // it has only the spelling it was made under).
  PosixHandle(int fd, std::string path, int interrupt_slot = -1, const struct stat* opened = nullptr)
      : fd_(fd), path_(std::move(path)), interrupt_slot_(interrupt_slot) {
    if (opened != nullptr) spelling_ = open_spellings().add(*opened, path_);
  }
  ~PosixHandle() override {
    drop_spelling();
    interrupt::drop(interrupt_slot_);
    if (fd_ >= 0) ::close(fd_);
  }

  std::size_t read_some(void* buffer, std::size_t count) override {
    const Transfer t = read_loop(fd_, static_cast<char*>(buffer), count);
    if (t.error != 0) fail(t.error, path_);
    return t.done;
  }

  std::size_t read_at(void* buffer, std::size_t count, std::int64_t offset) override {
    auto* at = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
      const ssize_t n = ::pread(fd_, at + done, std::min(count - done, kMaxTransfer),
                                static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail(errno, path_);
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

  std::size_t copy_from(FileHandle& from, std::int64_t offset, std::size_t count) override;

  std::size_t write_some(const void* buffer, std::size_t count) override {
    const Transfer t = write_loop(fd_, static_cast<const char*>(buffer), count);
    if (t.error != 0) fail(t.error, path_);
    written(t.done);
    return t.done;
  }

  std::int64_t seek(std::int64_t position) override {
    const off_t at = ::lseek(fd_, static_cast<off_t>(position), SEEK_SET);
    if (at < 0) fail(errno, path_);
    return at;
  }

  std::int64_t size() override {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) fail(errno, path_);
    return info.st_size;
  }

  void flush() override {
    if (fsync_retrying(fd_) != 0) fail(errno, path_);
  }

  void start_writeback() override { unsent_ = 0; }

  void read_ahead() override {
#ifdef POSIX_FADV_WILLNEED
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_WILLNEED);
#endif
  }

  void close() override {
    drop_spelling();
    interrupt::drop(std::exchange(interrupt_slot_, -1));
    const int fd = std::exchange(fd_, -1);
    // After EINTR the descriptor is gone all the same; it must not be closed twice.
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) fail(errno, path_);
  }

 private:
  // What the next piece may be so that the early write-back comes every step.
  std::size_t piece_before_writeback(std::size_t count) const {
    if (unsent_ < 0) return count;
    return std::min<std::size_t>(count, static_cast<std::size_t>(kWritebackStep - unsent_));
  }

  void written(std::size_t count) {
    if (unsent_ >= 0 && (unsent_ += static_cast<std::int64_t>(count)) >= kWritebackStep) {
      unsent_ = 0;
#ifdef SYNC_FILE_RANGE_WRITE
      // Starts the disk writing while the rest is still being written.
      ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    }
  }

  void drop_spelling() {
    if (spelling_) open_spellings().drop(*std::exchange(spelling_, std::nullopt));
  }

  int fd_;
  std::string path_;
  int interrupt_slot_;
  std::int64_t unsent_ = -1;  // bytes written since the last writeback; -1: no writeback
  // Where the kernel refused to copy from this file once (another file
  // system, a driver without it), every later copy from it goes through a
  // buffer at once; other files may still be copied by the kernel.
  std::atomic<bool> copy_refused_{false};
  std::optional<OpenSpellings::Entry> spelling_;
};

std::size_t PosixHandle::copy_from(FileHandle& from, std::int64_t offset, std::size_t count) {
#ifdef __linux__
  auto* source = dynamic_cast<PosixHandle*>(&from);
  if (source == nullptr || source->copy_refused_.load(std::memory_order_relaxed)) return 0;
  auto at = static_cast<off_t>(offset);
  std::size_t done = 0;
  while (done < count) {
    const std::size_t piece = piece_before_writeback(std::min(count - done, kMaxTransfer));
    const ssize_t n = ::copy_file_range(source->fd_, &at, fd_, nullptr, piece, 0);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      written(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The end of the source (0), or an error that the buffered copy meets
    // and reports again if it is one of the disk's.
    if (n < 0 && done == 0 && errno != ENOSPC && errno != EDQUOT && errno != EIO) {
      source->copy_refused_.store(true, std::memory_order_relaxed);
    }
    break;
  }
  return done;
#else
  (void)from, (void)offset, (void)count;
  return 0;
#endif
}

// A lock file held with flock(): the lock goes with the process. The file
// is removed while still locked, so a newcomer finds the lock or no file.
class PosixHold final : public Hold {
 public:
  PosixHold(int fd, std::string path) : fd_(fd), path_(std::move(path)), slot_(interrupt::add(path_)) {}
  ~PosixHold() override {
    interrupt::drop(slot_);
    ::unlink(path_.c_str());
    ::close(fd_);
  }

 private:
  int fd_;
  std::string path_;
  int slot_;
};

// A rename that never replaces: where the system cannot refuse by itself,
// a hard link does, and where there are none, the look-up just made.
bool rename_no_replace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) fail(errno, to);
#endif
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  if (errno != EPERM && errno != ENOTSUP && errno != EXDEV && errno != EMLINK) fail(errno, to);
  if (::rename(from.c_str(), to.c_str()) != 0) fail(errno, to);
  return true;
}

FileIdentity identity_of(const struct stat& info) {
  FileIdentity id;
  id.size = info.st_size;
#ifdef __APPLE__
  id.modified = std::int64_t{info.st_mtimespec.tv_sec} * 1000000000 + info.st_mtimespec.tv_nsec;
#else
  id.modified = std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
#endif
  id.id = static_cast<std::uint64_t>(info.st_ino);
  return id;
}

// Locks an open file without waiting: 32, as Windows' sharing violation,
// when another holder has it.
void lock_now(int fd, const std::string& path) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return;
  const int error = errno;
  ::close(fd);
  if (error == EWOULDBLOCK) throw EInOutError(kSharingViolation, path);
  fail(error, path);
}

// Holds SIGINT, SIGTERM and SIGHUP back for a scope, so that a file made
// in it is named for removal before an interrupt can end the program.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, sig);
    pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// The system will not set this attribute here, which is no failure of ours.
bool refused(int error) {
  return error == EPERM || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

class PosixFileSystem final : public FileSystem {
 public:
  File open(const std::string& path) override { return open_as(path, Mode::kExisting); }
  File create(const std::string& path) override { return open_as(path, Mode::kCreate); }
  File open_text(const std::string& path) override { return open_as(path, Mode::kText); }

  bool file_exists(const std::string& path) override {
    const Resolved r = resolve(path);
    return r.exists() && S_ISREG(r.info.st_mode);
  }

  std::optional<std::int64_t> file_size(const std::string& path) override {
    const Resolved r = resolve(path);
    if (!r.exists() || !S_ISREG(r.info.st_mode)) return std::nullopt;
    return r.info.st_size;
  }

  bool read_only(const std::string& path) override {
    const Resolved r = resolve(path);
    return r.exists() && !S_ISDIR(r.info.st_mode) && write_protected(r.info);
  }

  bool delete_file(const std::string& path) override {
    const Resolved r = resolve(path);
    if (!r.exists() || S_ISDIR(r.info.st_mode) || write_protected(r.info)) return false;
    return ::unlink(r.path.c_str()) == 0;
  }

  bool copy_file(const std::string& from, const std::string& to) override {
    const Resolved source = resolve(from);
    if (!source.exists() || !S_ISREG(source.info.st_mode)) return false;
    const Resolved target = resolve(follow_links(to));
    if (target.exists() && (S_ISDIR(target.info.st_mode) || write_protected(target.info))) return false;
    const std::string onto = target.exists() ? path_to_replace(target) : target.path;

    const int in = open_retrying(source.path.c_str(), O_RDONLY, 0);
    if (in < 0) return false;
    // The copy grows under another name and takes the target's place whole;
    // like CopyFile it carries the source's permissions (its read-only bit).
    std::string temp;
    int out = -1;
    int slot = -1;
    {
      // Named for removal before an interrupt can end the program.
      const SignalsHeld signals;
      out = create_beside(onto, source.info.st_mode & 0777, temp);
      if (out >= 0) slot = interrupt::add(temp);
    }
    if (out < 0) {
      // A folder where we may write the file but not create one: in place.
      const bool ok = target.exists() && copy_in_place(in, onto);
      ::close(in);
      return ok;
    }
    bool ok = copy_bytes(in, out) && fsync_retrying(out) == 0;
    ::close(in);
    ok = ::close(out) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), onto.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    interrupt::drop(slot);
    return ok;
  }

  void replace_file(const std::string& from, const std::string& to) override {
    const Resolved source = resolve(from);
    if (!source.exists()) fail(source.error, source.path);
    const Resolved target = resolve(to);
    if (target.exists() && (S_ISDIR(target.info.st_mode) || write_protected(target.info))) {
      throw EInOutError(kAccessDenied, target.path);
    }
    if (target.exists()) {
      // The new file takes the old one's owner where we may (root) and its mode.
      if (::chown(source.path.c_str(), target.info.st_uid, target.info.st_gid) != 0) {
        // Not ours to give away: the file stays the writer's.
      }
      // Best effort too: FAT and exFAT keep no modes, and some FUSE drivers refuse.
      if (::chmod(source.path.c_str(), target.info.st_mode & 07777) != 0 && !refused(errno)) {
        fail(errno, source.path);
      }
    }
    const std::string onto = target.exists() ? path_to_replace(target) : target.path;
    if (::rename(source.path.c_str(), onto.c_str()) != 0) fail(errno, onto);
    sync_folder(posix::folder_of(onto));
  }

  bool rename_new(const std::string& from, const std::string& to) override {
    const Resolved source = resolve(from);
    if (!source.exists()) fail(source.error, source.path);
    const Resolved target = resolve(to);
    return !target.exists() && rename_no_replace(source.path, target.path);
  }

  FileIdentity identity(const std::string& path) override {
    const Resolved r = resolve(path);
    if (!r.exists()) fail(r.error, r.path);
    return identity_of(r.info);
  }

  File create_held(const std::string& path) override {
    const Resolved r = resolve(path, true);
    if (r.exists() && (S_ISDIR(r.info.st_mode) || write_protected(r.info))) {
      throw EInOutError(kAccessDenied, r.path);
    }
    if (!r.exists() && r.error != ENOENT) fail(r.error, r.path);
    const SignalsHeld signals;
    const int fd = open_retrying(r.path.c_str(), O_RDWR | O_CREAT, 0666);
    if (fd < 0) fail(errno, r.path);
    lock_now(fd, r.path);
    // Emptied only once it is ours: another writer's file is never cut.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0) {
      const int error = errno;
      ::close(fd);
      fail(error, r.path);
    }
    return File(
        std::make_unique<PosixHandle>(fd, r.path, interrupt::add(r.path), r.exists() ? &r.info : nullptr),
        r.path);
  }

  std::unique_ptr<Hold> hold(const std::string& path) override {
    for (;;) {
      const Resolved r = resolve(path, true);
      const SignalsHeld signals;
      const int fd = open_retrying(r.path.c_str(), O_RDWR | O_CREAT, 0666);
      if (fd < 0) fail(errno, r.path);
      lock_now(fd, r.path);
      // The holder before us may have removed the file between our open and
      // our lock: then the lock is on a file nobody else will see. Again.
      struct stat held {
      }, named{};
      if (::fstat(fd, &held) == 0 && ::stat(r.path.c_str(), &named) == 0 && same_file(held, named)) {
        return std::make_unique<PosixHold>(fd, r.path);
      }
      ::close(fd);
    }
  }

  std::string follow_links(const std::string& path) override {
    const Resolved r = resolve(path);
    struct stat info {};
    if (!r.exists() || ::lstat(r.path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char* real = ::realpath(r.path.c_str(), nullptr);
    if (real == nullptr) return path;
    std::string target(real);
    std::free(real);
    return target;
  }

  std::string listed_path(const std::string& path) override { return posix::listed_path(path); }

  std::optional<std::int64_t> free_space(const std::string& folder) override {
    const Resolved r = resolve(folder);
    struct statvfs info {};
    if (!r.exists() || ::statvfs(r.path.c_str(), &info) != 0) return std::nullopt;
    // Root may also write the blocks the file system keeps back for it.
    const auto blocks = ::geteuid() == 0 ? info.f_bfree : info.f_bavail;
    return static_cast<std::int64_t>(
        std::min<unsigned long long>(static_cast<unsigned long long>(blocks) * info.f_frsize, INT64_MAX));
  }

  bool folder_exists(const std::string& path) override {
    if (path.empty()) return false;
    // "\" separates here too, and names match case-blind, as for files.
    const Resolved r = resolve(path);
    struct stat info {};
    return r.exists() && ::stat(r.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }

  void create_folder(const std::string& path) override {
    const Resolved r = resolve(path);
    if (::mkdir(r.path.c_str(), 0777) != 0) fail(errno, r.path);
  }

  bool remove_folder(const std::string& path) override { return ::rmdir(resolve(path).path.c_str()) == 0; }

  char separator() const override { return '/'; }
  // Names beginning with "." are folders like the others here: no attribute hides them.
  std::vector<Subfolder> list_subfolders(const std::string& folder) override {
    std::vector<Subfolder> found;
    for (std::string& name : posix::read_folder(folder, is_folder, true))
      found.push_back({std::move(name), false});
    return found;
  }

  // Descriptors and the calls on them are the kernel's: any thread may use them.
  bool writes_side_by_side(const std::string&) override { return true; }

 protected:
  std::vector<std::string> plain_file_names(const std::string& folder) override {
    return posix::read_folder(folder, is_plain_file);
  }
  std::vector<std::string> linked_file_names(const std::string& folder) override {
    return posix::read_folder(folder, is_link);
  }

 private:
  static File open_as(const std::string& path, Mode mode) {
    Resolved r;
    const int fd = open_descriptor(path, mode, r);
    return File(std::make_unique<PosixHandle>(fd, r.path, -1, r.exists() ? &r.info : nullptr), r.path);
  }
};

}  // namespace

FileSystem& native() {
  static PosixFileSystem system;
  return system;
}

}  // namespace starcz::files
