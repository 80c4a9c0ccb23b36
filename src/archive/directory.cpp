// The directory walk: header read, slot and successor buffers, ParseSlotPair
// and the NextOffset carry-over.
#include "archive/directory.h"

#include <algorithm>

namespace starcz {
namespace {

// A counted read from the header bytes: what is missing leaves the buffer's
// earlier content, as a short read_some does.
std::size_t read_some(const std::vector<std::uint8_t>& header, std::size_t& pos, DirSlot& into) {
  const std::size_t n = pos < header.size() ? std::min(into.size(), header.size() - pos) : 0;
  std::copy_n(header.begin() + static_cast<std::ptrdiff_t>(pos), n, into.begin());
  pos += n;
  return n;
}

}  // namespace

std::vector<std::uint8_t> read_directory_header(files::File& archive) {
  std::vector<std::uint8_t> header(kDataStart, 0);
  archive.read_some(header.data(), 1);
  // The archive's bytes 1 to 24841; the last of them is not kept.
  std::vector<std::uint8_t> rest(kDataStart - 1, 0);
  archive.read_some(rest.data(), rest.size());
  std::copy(rest.begin(), rest.end() - 1, header.begin() + 1);
  header.back() = 0;
  return header;
}

void walk_directory(const std::vector<std::uint8_t>& header,
                    const std::function<void(const DirectoryEntry&)>& visit) {
  std::size_t pos = kDirectoryStart;
  DirSlot current{};
  DirSlot successor{};
  read_some(header, pos, current);
  read_some(header, pos, successor);
  for (int k = 0; k < kSlotCount; ++k) {
    DirectoryEntry e;
    e.slot = k;
    e.placeholder = !ParseSlotPair(current, successor);
    e.name = CurrentEntry.Name;
    e.offset = CurrentEntry.Offset;
    e.next_offset = CurrentEntry.NextOffset;
    if (!e.placeholder) e.length = std::max<std::int64_t>(0, std::int64_t{e.next_offset} - e.offset);
    visit(e);
    if (k + 1 < kSlotCount) {
      current = successor;
      read_some(header, pos, successor);
    }
  }
}

std::vector<DirectoryEntry> walk_directory(const std::vector<std::uint8_t>& header) {
  std::vector<DirectoryEntry> entries;
  entries.reserve(kSlotCount);
  walk_directory(header, [&](const DirectoryEntry& e) { entries.push_back(e); });
  return entries;
}

}  // namespace starcz
