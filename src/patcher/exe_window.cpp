// The window over the executable behind the patcher.
#include "patcher/exe_window.h"

#include <algorithm>

#include "files/errors.h"

namespace starcz {

ExeWindow::ExeWindow(files::File& file, std::int64_t file_size, std::size_t window_size,
                     std::size_t block_size)
    : file_(file),
      file_size_(file_size),
      window_size_(std::max<std::size_t>(window_size, 1)),
      block_size_(std::max<std::size_t>(block_size, 1)) {
  move_to(0);
}

void ExeWindow::move_to(std::int64_t start) {
  start_ = start;
  end_ = std::clamp<std::int64_t>(file_size_ - start, 0, static_cast<std::int64_t>(window_size_)) + start;
  loaded_ = false;
}

// Read as a whole on first use; a file that shrank since its size was
// taken gives what it holds, and the rest reads as beyond its end.
void ExeWindow::load() {
  const std::size_t size = static_cast<std::size_t>(end_ - start_);
  data_.resize(size);
  file_.seek(start_);
  std::size_t valid = 0;
  while (valid < size) {
    const std::size_t n = file_.read_some(data_.data() + valid, size - valid);
    if (n == 0) break;
    valid += n;
  }
  data_.resize(valid);
  end_ = start_ + static_cast<std::int64_t>(valid);
  dirty_.assign(valid / block_size_ + 1, Dirty{});
  loaded_ = true;
}

std::span<unsigned char> ExeWindow::bytes_at(std::int64_t offset) {
  if (!loaded_) load();
  if (offset < start_ || offset >= end_) return {};
  const std::size_t at = static_cast<std::size_t>(offset - start_);
  return {data_.data() + at, data_.size() - at};
}

void ExeWindow::mark_changed(std::int64_t offset, std::size_t count) {
  std::size_t at = static_cast<std::size_t>(offset - start_);
  const std::size_t stop = at + count;
  while (at < stop) {
    Dirty& d = dirty_[at / block_size_];
    const std::size_t block_end = std::min(stop, (at / block_size_ + 1) * block_size_);
    if (d.begin == d.end) {
      d = {at, block_end};
    } else {
      d.begin = std::min(d.begin, at);
      d.end = std::max(d.end, block_end);
    }
    at = block_end;
  }
}

// The unchanged bytes inside a span go back as they were read, so one
// write covers all the changes of a run of changed blocks.
void ExeWindow::flush() {
  for (std::size_t first = 0; !broken_ && first < dirty_.size();) {
    if (dirty_[first].begin == dirty_[first].end) {
      ++first;
      continue;
    }
    std::size_t last = first;
    while (last + 1 < dirty_.size() && dirty_[last + 1].begin != dirty_[last + 1].end) ++last;
    const std::size_t begin = dirty_[first].begin;
    try {
      file_.seek(start_ + static_cast<std::int64_t>(begin));
      file_.write(data_.data() + begin, dirty_[last].end - begin);
    } catch (...) {
      broken_ = true;  // the first failing write ends the run; nothing is retried after it
      throw;
    }
    std::fill(dirty_.begin() + static_cast<std::ptrdiff_t>(first),
              dirty_.begin() + static_cast<std::ptrdiff_t>(last) + 1, Dirty{});
    first = last + 1;
  }
}

}  // namespace starcz
