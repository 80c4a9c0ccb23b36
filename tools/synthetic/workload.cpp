// The shared benchmark workload (see workload.h).
#include "synthetic/workload.h"

#include <cstdio>

#include "archive/slots.h"
#include "synthetic/archive_fixture.h"
#include "synthetic/random_bytes.h"

namespace starcz::bench {

// Draws all sizes first, since the scale needs their sum, and only then the contents. Changing the
// order of the draws changes the whole workload for a given seed.
std::vector<Entry> make_entries(std::mt19937& rng, double total_bytes, std::size_t count) {
  std::vector<std::size_t> sizes(count);
  std::size_t total = 0;
  for (std::size_t& s : sizes) {
    // About one entry in eight gets 40000 to 99999 bytes before scaling, the others 0 to 11999.
    s = rng() % 8 == 0 ? 40000 + rng() % 60000 : rng() % 12000;
    total += s;
  }
  const double scale = total_bytes / static_cast<double>(total);
  std::vector<Entry> entries;
  const std::size_t unit = count < static_cast<std::size_t>(kSlotCount) ? 256 : 1;
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    // Rounds down, so the sum never passes total_bytes; with unit 256 a scaled size of 1000
    // becomes 768, and the low byte of every offset stays zero.
    const auto size = static_cast<std::size_t>(static_cast<double>(sizes[k]) * scale) / unit * unit;
    std::string content = test::random_bytes(rng, size);
    char name[32];
    std::snprintf(name, sizeof name, "E%04zu.DAT", k);
    entries.push_back({name, std::move(content)});
  }
  return entries;
}

std::string make_archive(const std::vector<Entry>& entries) {
  test::ArchiveBuilder builder;
  for (const Entry& e : entries) builder.entry(e.name, e.content);
  return builder.bytes('L', 0);
}

bool is_translated(std::size_t k) {
  // Steps through the slots modulo 1242: k = 0 gives 0 and is chosen, 1 to 4 give 300 to 1200 and
  // are not, 5 gives 1500 - 1242 = 258 and is.
  return k * kTranslatedCount % kSlotCount < kTranslatedCount;
}

std::string translated(const std::string& content) {
  std::string text = content;
  // 1000 bytes grow to 1200, and an empty entry still gets 100.
  text.resize(text.size() + text.size() / 10 + 100, 'C');
  return text;
}

std::string make_exe(std::mt19937& rng, std::size_t size) {
  std::string exe(size, '\0');
  for (char& c : exe) c = static_cast<char>(rng() % 64 == 0 ? rng() : rng() % 8);
  return exe;
}

std::string make_patch_list(const std::string& exe, int count, std::mt19937& rng) {
  auto pick = [&](int lo, int hi) {
    // Both ends are included, so hi must not be below lo.
    return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
  };
  std::string list;
  for (int n = 0; n < count; ++n) {
    const int length = pick(10, 60);
    // Positions count from 1. With 100 bytes and length 10 the highest is 91, which covers bytes
    // 91 to 100; exe must hold at least length bytes.
    const int position = pick(1, static_cast<int>(exe.size()) - length + 1);
    std::string r, e;
    for (int i = 0; i < length; ++i) {
      const char here = exe[static_cast<std::size_t>(position) - 1 + static_cast<std::size_t>(i)];
      // Texts cannot hold byte 13 or 26; such an executable byte just never matches.
      const char usable = here == 13 || here == 26 ? '?' : here;
      const bool match = n % 3 == 0 || (n % 3 == 1 && rng() % 2 == 0);
      // A mismatch is written as '#', or as '%' where the executable itself has '#', so it can't
      // match by chance.
      e.push_back(match ? usable : usable == '#' ? '%' : '#');
      r.push_back(static_cast<char>(pick(' ', '~')));
    }
    list += std::to_string(position) + "\r\n" + r + "\r\n" + e + "\r\n";
  }
  return list;
}

// entries must be 1 to 1242: back() below needs one, and the builder throws when its directory is
// full.
Workload make_workload(std::size_t entries, int patches) {
  Workload w;
  std::mt19937 rng(1242);
  const double bytes = 16.0e6 * static_cast<double>(entries) / kSlotCount;
  w.entries = make_entries(rng, bytes, entries);
  w.archive = make_archive(w.entries);
  std::vector<Entry> installed = w.entries;
  for (std::size_t k = 0; k < installed.size(); ++k) {
    w.translated.push_back(is_translated(k));
    if (w.translated.back()) installed[k].content = translated(installed[k].content);
  }
  // The last slot's successor is a copy of itself: unpacked, its entry is empty.
  if (!w.translated.back()) installed.back().content.clear();
  if (entries == static_cast<std::size_t>(kSlotCount)) w.rebuilt = make_archive(installed);
  // A generator of its own keeps the executable and patches independent of how many draws the
  // entries took.
  std::mt19937 patch_rng(20240607);
  w.exe = make_exe(patch_rng);
  w.patch_list = make_patch_list(w.exe, patches, patch_rng);
  return w;
}

}  // namespace starcz::bench
