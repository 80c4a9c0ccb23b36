// A write-back cache over an open file for many small in-place changes:
// each block is read once, and flush() writes back one span per block that
// covers its changed bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "files/files.h"

namespace starcz {

class BlockCache {
 public:
  // Blocks stay until the cache goes: it holds at most the blocks of the
  // file that were asked for (a game's executable is well under 2 MiB).
  explicit BlockCache(files::File& file, std::size_t block_size = 64 * 1024);

  // The cached bytes from offset (>= 0) to the end of its block, or to the end
  // of the file when that comes first; empty at or beyond the end of the file.
  // Changes made through the span must be announced with mark_changed.
  std::span<unsigned char> bytes_at(std::int64_t offset);
  // Marks count bytes from offset as changed; they lie in one span of bytes_at.
  void mark_changed(std::int64_t offset, std::size_t count);
  // Writes every changed span back to the file, in the order of the file.
  // After a write has failed, nothing more is written.
  void flush();

 private:
  struct Block {
    std::vector<unsigned char> data;
    std::size_t valid = 0;  // bytes the file holds in this block
    std::size_t dirty_begin = 0;
    std::size_t dirty_end = 0;  // empty when equal to dirty_begin
  };

  Block& block(std::int64_t index);
  void write_back(std::int64_t index, Block& b);

  files::File& file_;
  std::size_t block_size_;
  std::map<std::int64_t, Block> blocks_;
  std::int64_t last_index_ = 0;
  Block* last_ = nullptr;  // the block asked for last (map nodes stay put)
  bool broken_ = false;
};

}  // namespace starcz
