// One window of the executable in memory for many small in-place changes:
// its bytes are read when first asked for, and flush() writes back one span
// per run of changed blocks, from its first changed byte to its last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "files/files.h"

namespace starcz {

class ExeWindow {
 public:
  // file_size: the executable's size, taken once; no window reaches past it.
  ExeWindow(files::File& file, std::int64_t file_size, std::size_t window_size, std::size_t block_size);

  // Puts the window at [start, start + window size), clipped to the file;
  // the changes made before must have been flushed.
  void move_to(std::int64_t start);
  std::int64_t start() const { return start_; }
  std::int64_t end() const { return end_; }

  // The window's bytes from offset (in [start, end)) to its end. Changes
  // made through the span must be announced with mark_changed.
  std::span<unsigned char> bytes_at(std::int64_t offset);
  // Marks count bytes from offset as changed; they lie in one span of bytes_at.
  void mark_changed(std::int64_t offset, std::size_t count);
  // Writes every changed span back to the file, in the order of the file.
  // After a write has failed, nothing more is written.
  void flush();

 private:
  struct Dirty {
    std::size_t begin = 0;
    std::size_t end = 0;  // empty when equal to begin
  };

  void load();

  files::File& file_;
  std::int64_t file_size_;
  std::size_t window_size_;
  std::size_t block_size_;
  std::int64_t start_ = 0;
  std::int64_t end_ = 0;
  bool loaded_ = false;
  std::vector<unsigned char> data_;
  std::vector<Dirty> dirty_;  // one per block of the window
  bool broken_ = false;
};

}  // namespace starcz
