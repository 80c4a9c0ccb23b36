// A scratch folder per fuzzing process (on /dev/shm when it is there),
// removed when the process ends.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace starcz::fuzz {

// Makes the folder on the first call to scratch() and hands back the same path afterwards, so
// later calls leave its content alone. write_whole and read_whole move complete files in binary;
// when fopen or the write fails they abort the process, which a fuzzer reports as a crash.
inline const std::filesystem::path& scratch() {
  static const std::filesystem::path dir = [] {
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::filesystem::path d = base / ("star-cz-fuzz-" + std::to_string(::getpid()));
    // Process ids get reused, so a folder left under the same id is emptied out before the new one
    // is made.
    std::filesystem::remove_all(d, ec);
    std::filesystem::create_directories(d);
    std::atexit([] {
      std::error_code e;
      std::filesystem::remove_all(scratch(), e);
    });
    return d;
  }();
  return dir;
}

inline void write_whole(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

inline std::string read_whole(const std::filesystem::path& file) {
  std::string bytes(std::filesystem::file_size(file), '\0');
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) std::abort();
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  return bytes;
}

}  // namespace starcz::fuzz
