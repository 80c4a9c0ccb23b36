// Bytes read in order from wherever they are: an open File is one source,
// bytes held in memory another, so a reader of a format needs no file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace starcz::files {

class ByteSource {
 public:
  // Up to count bytes into buffer; fewer only at the end, 0 at the end.
  virtual std::size_t read_some(void* buffer, std::size_t count) = 0;

 protected:
  ~ByteSource() = default;
};

// Bytes in memory, read from the first on. The bytes must outlive it.
class StringSource final : public ByteSource {
 public:
  explicit StringSource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t read_some(void* buffer, std::size_t count) override {
    const std::size_t n = std::min(count, bytes_.size() - at_);
    if (n > 0) std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

}  // namespace starcz::files
