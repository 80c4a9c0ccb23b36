// The patch-list reader: lines end at CR (a CR LF pair counts as one line
// end), the list ends at its physical end or at the first byte 26.
#include "patcher/patch_list.h"

#include <algorithm>
#include <cstring>

#include "text/ascii.h"

namespace starcz {
namespace {

constexpr unsigned char kCr = 13;
constexpr unsigned char kLf = 10;
constexpr unsigned char kEndOfList = 26;
constexpr std::size_t kMaxWordLength = 32;

using text::hex_value;

std::optional<std::int32_t> parse_hex(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  std::size_t significant = 0;
  for (char c : digits) {
    const int v = hex_value(c);
    if (v < 0) return std::nullopt;
    if (significant == 0 && v == 0) continue;  // leading zeros are not significant
    if (++significant > 8) return std::nullopt;
    value = (value << 4) | static_cast<std::uint32_t>(v);
  }
  return static_cast<std::int32_t>(value);  // two's complement: $FFFFFFFF is -1
}

std::optional<std::int32_t> parse_decimal(std::string_view word) {
  bool negative = false;
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
    negative = word[0] == '-';
    word.remove_prefix(1);
  }
  if (word.empty()) return std::nullopt;
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

// The first byte b in [begin, end), or end.
const unsigned char* first_of(const unsigned char* begin, const unsigned char* end, unsigned char b) {
  const void* found = std::memchr(begin, b, static_cast<std::size_t>(end - begin));
  return found != nullptr ? static_cast<const unsigned char*>(found) : end;
}

}  // namespace

std::optional<std::int32_t> parse_position(std::string_view word) {
  if (!word.empty() && word[0] == '$') return parse_hex(word.substr(1));
  if (word.size() >= 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X'))
    return parse_hex(word.substr(2));
  if (!word.empty() && (word[0] == 'x' || word[0] == 'X')) return parse_hex(word.substr(1));
  return parse_decimal(word);
}

PatchListReader::PatchListReader(files::ByteSource& list, std::size_t buffer_size)
    : list_(list), buffer_(std::max<std::size_t>(buffer_size, 1)) {}

// A byte 26 ends the list: the buffer is cut there, and nothing is read
// after it.
bool PatchListReader::fill() {
  if (marked_) return false;
  pos_ = 0;
  len_ = list_.read_some(buffer_.data(), buffer_.size());
  const unsigned char* end = first_of(buffer_.data(), buffer_.data() + len_, kEndOfList);
  if (end != buffer_.data() + len_) {
    len_ = static_cast<std::size_t>(end - buffer_.data());
    marked_ = true;
  }
  return len_ > 0;
}

int PatchListReader::peek() {
  if (ended_) return -1;
  if (pos_ == len_ && !fill()) {
    ended_ = true;
    return -1;
  }
  return buffer_[pos_];
}

void PatchListReader::advance() {
  if (buffer_[pos_] == kCr) ++line_;
  ++pos_;
}

bool PatchListReader::at_end() {
  return peek() < 0;
}

void PatchListReader::skip_line_end() {
  if (peek() != kCr) return;
  advance();
  if (peek() == kLf) advance();
}

// The usual case without the byte-by-byte walk: the line and the byte after
// its CR are in the buffer. Otherwise false, and nothing was read.
bool PatchListReader::buffered_line(std::string_view& text) {
  if (ended_) return false;
  const unsigned char* begin = buffer_.data() + pos_;
  const unsigned char* end = buffer_.data() + len_;
  const unsigned char* cr = first_of(begin, end, kCr);
  if (end - cr < 2) return false;
  text = {reinterpret_cast<const char*>(begin), static_cast<std::size_t>(cr - begin)};
  pos_ = static_cast<std::size_t>(cr - buffer_.data()) + 1;
  ++line_;
  if (buffer_[pos_] == kLf) ++pos_;
  return true;
}

std::int32_t PatchListReader::read_position(long& number_line) {
  if (std::optional<std::int32_t> value = read_plain_position(number_line)) return *value;
  int c;
  while ((c = peek()) >= 0 && c <= ' ') advance();
  number_line = line_;
  // The list ran out while looking for the number: position 0, no number error.
  if (c < 0) return 0;

  std::string word;
  while (word.size() < kMaxWordLength && (c = peek()) > ' ') {
    word.push_back(static_cast<char>(c));
    advance();
  }
  while ((c = peek()) >= 0 && c != kCr) advance();
  skip_line_end();

  const std::optional<std::int32_t> value = parse_position(word);
  if (!value) throw InvalidPosition(number_line);
  return *value;
}

// The usual position line in one walk: up to nine digits (no overflow is
// possible) and its CR, with the byte after it, in the buffer. Anything
// else is left to the general walk, and nothing was read.
std::optional<std::int32_t> PatchListReader::read_plain_position(long& number_line) {
  if (ended_) return std::nullopt;
  const unsigned char* begin = buffer_.data() + pos_;
  const unsigned char* end = buffer_.data() + len_;
  const unsigned char* at = begin;
  std::int32_t value = 0;
  for (; at < end && at - begin < 9 && *at >= '0' && *at <= '9'; ++at) value = value * 10 + (*at - '0');
  if (at == begin || end - at < 2 || *at != kCr) return std::nullopt;
  number_line = line_++;
  pos_ = static_cast<std::size_t>(at - buffer_.data()) + 1;
  if (buffer_[pos_] == kLf) ++pos_;
  return value;
}

void PatchListReader::read_text_line(std::string* text) {
  std::string_view line;
  if (buffered_line(line)) {
    if (text != nullptr) text->assign(line);
    return;
  }
  if (text != nullptr) text->clear();
  while (peek() >= 0) {
    const unsigned char* begin = buffer_.data() + pos_;
    const unsigned char* stop = first_of(begin, buffer_.data() + len_, kCr);
    if (text != nullptr)
      text->append(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(stop - begin));
    pos_ = static_cast<std::size_t>(stop - buffer_.data());
    if (pos_ != len_) break;  // at the CR
  }
  skip_line_end();
}

Patch PatchListReader::next() {
  Patch patch;
  next(patch);
  return patch;
}

void PatchListReader::next(Patch& patch) {
  patch.position = read_position(patch.line);
  read_text_line(&patch.replacement);
  read_text_line(&patch.expected);
}

void PatchListReader::next(Patch& patch, std::int64_t from, std::int64_t to) {
  patch.position = read_position(patch.line);
  const std::int64_t start = std::int64_t{patch.position} - 1;
  if (start >= to) {
    patch.replacement.clear();
    read_text_line(nullptr);
  } else {
    read_text_line(&patch.replacement);
    if (start + static_cast<std::int64_t>(patch.replacement.size()) <= from) patch.replacement.clear();
  }
  if (patch.replacement.empty()) {
    patch.expected.clear();
    read_text_line(nullptr);
  } else {
    read_text_line(&patch.expected);
  }
}

}  // namespace starcz
