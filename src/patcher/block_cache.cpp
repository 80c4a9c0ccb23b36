// The write-back block cache behind the executable patcher.
#include "patcher/block_cache.h"

#include <algorithm>

namespace starcz {

BlockCache::BlockCache(files::File& file, std::size_t block_size)
    : file_(file), block_size_(std::max<std::size_t>(block_size, 1)) {}

BlockCache::Block& BlockCache::block(std::int64_t index) {
  if (last_ != nullptr && last_index_ == index) return *last_;  // a patch asks twice, its neighbour often
  const auto found = blocks_.find(index);
  if (found != blocks_.end()) {
    last_index_ = index;
    return *(last_ = &found->second);
  }
  // Read before the block is kept, so that a failed read leaves no block behind.
  Block b;
  b.data.resize(block_size_);
  file_.seek(index * static_cast<std::int64_t>(block_size_));
  while (b.valid < block_size_) {
    const std::size_t n = file_.read_some(b.data.data() + b.valid, block_size_ - b.valid);
    if (n == 0) break;
    b.valid += n;
  }
  last_index_ = index;
  return *(last_ = &blocks_.emplace(index, std::move(b)).first->second);
}

std::span<unsigned char> BlockCache::bytes_at(std::int64_t offset) {
  const std::int64_t size = static_cast<std::int64_t>(block_size_);
  Block& b = block(offset / size);
  const std::size_t at = static_cast<std::size_t>(offset % size);
  if (at >= b.valid) return {};
  return {b.data.data() + at, b.valid - at};
}

void BlockCache::mark_changed(std::int64_t offset, std::size_t count) {
  if (count == 0) return;
  const std::int64_t size = static_cast<std::int64_t>(block_size_);
  Block& b = block(offset / size);
  const std::size_t begin = static_cast<std::size_t>(offset % size);
  const std::size_t end = begin + count;
  if (b.dirty_begin == b.dirty_end) {
    b.dirty_begin = begin;
    b.dirty_end = end;
  } else {
    b.dirty_begin = std::min(b.dirty_begin, begin);
    b.dirty_end = std::max(b.dirty_end, end);
  }
}

// The unchanged bytes inside the span go back as they were read, so one
// write per block covers all of its changes.
void BlockCache::write_back(std::int64_t index, Block& b) {
  if (broken_ || b.dirty_begin == b.dirty_end) return;
  try {
    file_.seek(index * static_cast<std::int64_t>(block_size_) + static_cast<std::int64_t>(b.dirty_begin));
    file_.write(b.data.data() + b.dirty_begin, b.dirty_end - b.dirty_begin);
  } catch (...) {
    broken_ = true;  // the first failing write ends the run; nothing is retried after it
    throw;
  }
  b.dirty_begin = b.dirty_end = 0;
}

void BlockCache::flush() {
  for (auto& [index, b] : blocks_) write_back(index, b);
}

}  // namespace starcz
