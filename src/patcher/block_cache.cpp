// The write-back block cache behind the executable patcher.
#include "patcher/block_cache.h"

#include <algorithm>

namespace starcz {

BlockCache::BlockCache(files::File& file, std::size_t block_size, std::size_t max_blocks)
    : file_(file),
      block_size_(std::max<std::size_t>(block_size, 1)),
      max_blocks_(std::max<std::size_t>(max_blocks, 1)) {}

BlockCache::Block& BlockCache::block(std::int64_t index) {
  ++clock_;
  for (Block& b : blocks_) {
    if (b.index == index) {
      b.last_use = clock_;
      return b;
    }
  }
  Block* slot;
  if (blocks_.size() < max_blocks_) {
    slot = &blocks_.emplace_back();
    slot->data.resize(block_size_);
  } else {
    slot = &*std::min_element(blocks_.begin(), blocks_.end(),
                              [](const Block& a, const Block& b) { return a.last_use < b.last_use; });
    write_back(*slot);
    slot->index = -1;  // stays unusable if the read below fails
  }
  file_.seek(index * static_cast<std::int64_t>(block_size_));
  std::size_t got = 0;
  while (got < block_size_) {
    const std::size_t n = file_.read_some(slot->data.data() + got, block_size_ - got);
    if (n == 0) break;
    got += n;
  }
  slot->index = index;
  slot->valid = got;
  slot->dirty_begin = slot->dirty_end = 0;
  slot->last_use = clock_;
  return *slot;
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
void BlockCache::write_back(Block& b) {
  if (broken_ || b.dirty_begin == b.dirty_end) return;
  try {
    file_.seek(b.index * static_cast<std::int64_t>(block_size_) + static_cast<std::int64_t>(b.dirty_begin));
    file_.write(b.data.data() + b.dirty_begin, b.dirty_end - b.dirty_begin);
  } catch (...) {
    broken_ = true;  // the first failing write ends the run; nothing is retried after it
    throw;
  }
  b.dirty_begin = b.dirty_end = 0;
}

void BlockCache::flush() {
  for (Block& b : blocks_) write_back(b);
}

}  // namespace starcz
