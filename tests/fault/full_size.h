// The full-size install both sweeps run in memory (the benchmarks' maximum
// case with its 300 translations) and what they check star.exe and the
// archive against.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/memory_install.h"

namespace starcz::test {

inline const std::string kArchivePath = std::string(kMemoryGameDir) + "data/star.dat";
inline const std::string kExePath = std::string(kMemoryGameDir) + "star.exe";

// 1242 entries in about 16 MiB, 300 of them translated, the placeholders'
// file, the extra files, and a 2 MiB star.exe with 20,000 patches.
MemoryInstall full_size_install();

// Entry name -> hashes of the contents it may take: the archive's own, by
// the tools' walk, and the translation's.
using EntrySources = std::map<std::string, std::set<std::size_t>>;
EntrySources entry_sources(const MemoryInstall& install);

// A value the patch list gives a byte of star.exe.
struct ExeChange {
  std::uint32_t at;
  char value;
};
// Every change a byte-by-byte walk through the list makes.
std::vector<ExeChange> exe_changes(const std::string& exe, const std::string& list);

// "" when every byte of exe holds its old value or one the patches give it
// (where patches overlap, maybe one an earlier patch gave); else which is not.
std::string stray_exe(const std::string& old, const std::vector<ExeChange>& changes, std::string_view exe);

}  // namespace starcz::test
