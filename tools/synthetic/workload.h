// The maximum-size install the benchmarks share: a 1242-entry archive of about
// 16 MB with 300 translated files, and a 2 MiB executable with 20000 patches.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace starcz::bench {

struct Entry {
  std::string name;
  std::string content;
};

// Entry sizes of a game archive: mostly small, a few large, ~16 MB in all.
// Fewer entries than slots take sizes in whole 256-byte units, so that no
// offset has three non-zero bytes and the slots after them stay placeholders.
std::vector<Entry> make_entries(std::mt19937& rng, double total_bytes = 16.0e6, std::size_t count = 1242);
// The game archive holding the entries back to back.
std::string make_archive(const std::vector<Entry>& entries);
// 300 entries, spread over the archive, get a translated file of their own.
inline constexpr std::size_t kTranslatedCount = 300;
bool is_translated(std::size_t k);
// A translation of an entry: a little longer, as translations run, yet the
// rebuilt archive's offsets stay within their three bytes.
std::string translated(const std::string& content);

// A pseudo-executable of mostly small bytes.
std::string make_exe(std::mt19937& rng, std::size_t size = 2 * 1024 * 1024);
// A list of 10-60 byte patches: a third match fully, a third partly, a third
// not at all; positions anywhere, so some overlap.
std::string make_patch_list(const std::string& exe, int count, std::mt19937& rng);

// The maximum case (or a smaller one for the scaling rows), generated once
// and written to every location.
struct Workload {
  std::vector<Entry> entries;  // the game's
  std::vector<bool> translated;
  std::string archive;
  std::string rebuilt;  // what the install must make of it (the maximum case only)
  std::string exe;
  std::string patch_list;
};
// With fewer entries than slots, the rest of the directory is placeholders,
// whose name the rebuild opens: the package then holds an empty "DUMMY".
Workload make_workload(std::size_t entries = 1242, int patches = 20000);

}  // namespace starcz::bench
