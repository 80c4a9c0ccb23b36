// The system's file services on POSIX: plain file descriptors, with the
// Windows rules (read-only bit, case-blind names, "\" separators) kept on top.
#define _FILE_OFFSET_BITS 64

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "files/files.h"
#include "files/resolve_posix.h"

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

namespace starcz::files {
namespace {

using posix::fail;
using posix::resolve;
using posix::Resolved;

constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;
constexpr std::int64_t kWritebackStep = std::int64_t{1} << 20;

// Read-only as Windows sees it: the owner-write bit. Checked by hand because
// root would be let through by the system.
bool read_only(const struct stat& info) {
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

enum class Mode { kExisting, kCreate, kText };

int open_descriptor(const std::string& path, Mode mode, std::string& resolved) {
  const Resolved r = resolve(path, mode == Mode::kCreate);
  resolved = r.path;
  if (r.exists()) {
    // Windows refuses to open a folder as a file, and to write a read-only file.
    if (S_ISDIR(r.info.st_mode)) throw EInOutError(kAccessDenied);
    if (mode != Mode::kText && read_only(r.info)) throw EInOutError(kAccessDenied);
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

bool is_folder(int folder_fd, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat info {};
  return ::fstatat(folder_fd, entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

class PosixHandle final : public FileHandle {
 public:
  PosixHandle(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixHandle() override {
    if (fd_ >= 0) ::close(fd_);
  }

  std::size_t read_some(void* buffer, std::size_t count) override {
    const Transfer t = read_loop(fd_, static_cast<char*>(buffer), count);
    if (t.error != 0) fail(t.error, path_);
    return t.done;
  }

  std::size_t write_some(const void* buffer, std::size_t count) override {
    const Transfer t = write_loop(fd_, static_cast<const char*>(buffer), count);
    if (t.error != 0) fail(t.error, path_);
    if (unsent_ >= 0 && (unsent_ += static_cast<std::int64_t>(t.done)) >= kWritebackStep) {
      unsent_ = 0;
#ifdef SYNC_FILE_RANGE_WRITE
      // Starts the disk writing while the rest is still being written.
      ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    }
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

  void start_writeback() override {
    unsent_ = 0;
  }

  void close() override {
    const int fd = std::exchange(fd_, -1);
    // After EINTR the descriptor is gone all the same; it must not be closed twice.
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) fail(errno, path_);
  }

 private:
  int fd_;
  std::string path_;
  std::int64_t unsent_ = -1;  // bytes written since the last writeback; -1: no writeback
};

class PosixFileSystem final : public FileSystem {
 public:
  File open(const std::string& path) override { return open_as(path, Mode::kExisting); }
  File create(const std::string& path) override { return open_as(path, Mode::kCreate); }
  File open_text(const std::string& path) override { return open_as(path, Mode::kText); }

  bool file_exists(const std::string& path) override {
    const Resolved r = resolve(path);
    return r.exists() && S_ISREG(r.info.st_mode);
  }

  bool delete_file(const std::string& path) override {
    const Resolved r = resolve(path);
    if (!r.exists() || S_ISDIR(r.info.st_mode) || read_only(r.info)) return false;
    return ::unlink(r.path.c_str()) == 0;
  }

  bool copy_file(const std::string& from, const std::string& to) override {
    const Resolved source = resolve(from);
    if (!source.exists() || !S_ISREG(source.info.st_mode)) return false;
    const Resolved target = resolve(to);
    if (target.exists() && (S_ISDIR(target.info.st_mode) || read_only(target.info))) return false;

    const int in = open_retrying(source.path.c_str(), O_RDONLY, 0);
    if (in < 0) return false;
    // The copy grows under another name and takes the target's place whole;
    // like CopyFile it carries the source's permissions (its read-only bit).
    std::string temp;
    const int out = create_beside(target.path, source.info.st_mode & 0777, temp);
    if (out < 0) {
      ::close(in);
      return false;
    }
    bool ok = copy_bytes(in, out) && fsync_retrying(out) == 0;
    ::close(in);
    ok = ::close(out) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), target.path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
  }

  void replace_file(const std::string& from, const std::string& to) override {
    const Resolved source = resolve(from);
    if (!source.exists()) fail(source.error, source.path);
    const Resolved target = resolve(to);
    if (target.exists() && (S_ISDIR(target.info.st_mode) || read_only(target.info))) {
      throw EInOutError(kAccessDenied);
    }
    if (::rename(source.path.c_str(), target.path.c_str()) != 0) fail(errno, target.path);
    sync_folder(posix::folder_of(target.path));
  }

  bool folder_exists(const std::string& path) override {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }

  std::string current_folder() override {
    std::vector<char> buffer(PATH_MAX + 1);
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return "/";
    return buffer.data();
  }

  std::string program_path() override {
#ifdef __APPLE__
    std::uint32_t length = 0;
    _NSGetExecutablePath(nullptr, &length);
    std::string raw(length, '\0');
    if (_NSGetExecutablePath(raw.data(), &length) != 0) throw EInOutError(kFileNotFound);
    const char* link = raw.c_str();
#else
    const char* link = "/proc/self/exe";
#endif
    char* real = ::realpath(link, nullptr);
    if (real == nullptr) fail(errno, link);
    std::string path(real);
    std::free(real);
    return path;
  }

  char separator() const override {
    return '/';
  }

 protected:
  std::vector<std::string> plain_file_names(const std::string& folder) override {
    return posix::read_folder(folder, is_plain_file);
  }
  std::vector<std::string> subfolder_names(const std::string& folder) override {
    return posix::read_folder(folder, is_folder);
  }

 private:
  static File open_as(const std::string& path, Mode mode) {
    std::string resolved;
    const int fd = open_descriptor(path, mode, resolved);
    return File(std::make_unique<PosixHandle>(fd, resolved), resolved);
  }
};

}  // namespace

FileSystem& native() {
  static PosixFileSystem system;
  return system;
}

}  // namespace starcz::files
