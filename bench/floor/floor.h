// What the floor programs share. Each does one install stage with the fewest
// system calls that still keep the installer's promises, on the same folders
// as the installer, and prints the milliseconds its work took.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace starcz::bench::floor {

[[noreturn]] inline void die(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

inline int checked(int rc, const std::string& what) {
  if (rc < 0) die(what);
  return rc;
}

class Timer {
 public:
  void print() const {
    std::printf("%.3f\n", std::chrono::duration<double, std::milli>(Clock::now() - start_).count());
  }

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point start_ = Clock::now();
};

inline void write_all(int fd, const void* data, std::size_t size, const std::string& what) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = checked(static_cast<int>(::write(fd, p, size)), what);
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}

inline std::vector<std::uint8_t> read_all(int fd, std::size_t size, off_t at, const std::string& what) {
  std::vector<std::uint8_t> bytes(size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, bytes.data() + done, size - done, at + static_cast<off_t>(done));
    if (n <= 0) die(what);
    done += static_cast<std::size_t>(n);
  }
  return bytes;
}

// The installer's early write-back of the new archive (start_writeback in
// src/files/files_posix.cpp): after each MiB written the kernel is told to
// start writing the file out, so the flush at the end has little left.
// Without it a floor waits longer at its fsync than the installer does.
class WriteBack {
 public:
  explicit WriteBack(int fd) : fd_(fd) {}
  // What of count may go before the next MiB mark.
  std::size_t piece(std::size_t count) const { return std::min(count, kStep - unsent_); }
  void written(std::size_t count) {
    if ((unsent_ += count) < kStep) return;
    unsent_ = 0;
    ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
  }

 private:
  static constexpr std::size_t kStep = std::size_t{1} << 20;
  int fd_;
  std::size_t unsent_ = 0;
};

// The kernel copies between the files, in one call where the write-back
// (when given) does not cut it; where it cannot copy, a buffer does.
inline void copy_range(int from, off_t from_at, int to, off_t to_at, std::size_t size,
                       const std::string& what, WriteBack* write_back = nullptr) {
  while (size > 0) {
    const std::size_t want = write_back != nullptr ? write_back->piece(size) : size;
    ssize_t n = ::copy_file_range(from, &from_at, to, &to_at, want, 0);
    if (n == 0) die(what + ": short");
    if (n < 0) {
      static thread_local std::vector<char> buffer(1 << 16);
      const std::size_t piece = std::min(want, buffer.size());
      if (::pread(from, buffer.data(), piece, from_at) != static_cast<ssize_t>(piece)) die(what);
      if (::pwrite(to, buffer.data(), piece, to_at) != static_cast<ssize_t>(piece)) die(what);
      from_at += static_cast<off_t>(piece);
      to_at += static_cast<off_t>(piece);
      n = static_cast<ssize_t>(piece);
    }
    size -= static_cast<std::size_t>(n);
    if (write_back != nullptr) write_back->written(static_cast<std::size_t>(n));
  }
}

inline std::string folded(std::string name) {
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

// The run's record of the names it is about to create, one a line.
inline constexpr const char* kRecord = ".star-cz-floor-record";
inline constexpr const char* kLock = ".star-cz-floor-lock";

}  // namespace starcz::bench::floor
