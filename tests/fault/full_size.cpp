// The full-size install of the sweeps (see full_size.h).
#include "full_size.h"

#include <random>

#include "archive/directory.h"
#include "archive/names.h"
#include "archive/slots.h"
#include "patcher/patch_list.h"
#include "shell/sequence.h"
#include "synthetic/workload.h"
#include "test_layers/memory_files.h"

namespace starcz::test {

// One generator, seeded with 2024, feeds the entries, the executable and the patch list in that
// order. Each call therefore builds the same install, but moving or adding a draw changes
// everything drawn after it.
MemoryInstall full_size_install() {
  MemoryInstall m;
  std::mt19937 rng(2024);
  const std::vector<bench::Entry> entries = bench::make_entries(rng);
  m.archive = bench::make_archive(entries);
  m.exe = bench::make_exe(rng);
  m.patch_list = bench::make_patch_list(m.exe, 20000, rng);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    if (bench::is_translated(k))
      m.translated.push_back({entries[k].name, bench::translated(entries[k].content)});
  }
  m.translated.push_back({kPlaceholderName, ""});
  for (const char* name : kExtraFiles) m.extras.push_back({name, std::string("extra ") + name + "\r\n"});
  m.game_files.push_back({"SOUND.BAT", "@echo old\r\n"});
  return m;
}

EntrySources entry_sources(const MemoryInstall& m) {
  EntrySources sources;
  // The last entry, its own successor, comes out empty.
  CurrentEntry = {};
  // Both variables are globals that outlive a call, so they are reset before the walk.
  FullOffsetSeen = false;
  std::vector<std::uint8_t> header(m.archive.begin(), m.archive.begin() + kDataStart);
  header.back() = 0;
  for (const DirectoryEntry& e : walk_directory(header)) {
    // Entry offsets count from kDataStart, not from the start of the archive.
    const std::string_view bytes = std::string_view(m.archive).substr(kDataStart + e.offset, e.length);
    sources[e.name].insert(std::hash<std::string_view>()(bytes));
  }
  // A translated name already in the archive ends up with two accepted hashes. Equal text hashes
  // alike as string and string_view, so callers may look up either.
  for (const auto& [name, content] : m.translated) sources[name].insert(std::hash<std::string>()(content));
  return sources;
}

// Replays the list on a copy of exe, so each patch is compared with what earlier ones left. A byte
// changed twice is listed twice, in list order.
std::vector<ExeChange> exe_changes(const std::string& exe, const std::string& list) {
  files::MemoryFileSystem memory;
  memory.put("/star.txt", list);
  files::File file = memory.open_text("/star.txt");
  PatchListReader reader(file);
  std::string bytes = exe;
  std::vector<ExeChange> changes;
  while (!reader.at_end()) {
    const Patch patch = reader.next();
    for (std::size_t i = 0; i < patch.replacement.size(); ++i) {
      // List positions start at 1: position 1025 with i = 2 is index 1026.
      const std::size_t at = static_cast<std::size_t>(patch.position - 1) + i;
      // Each byte is decided alone. Expected "AB" and replacement "XBZ" over "AB" record only X: B
      // is already right, and Z has no expected byte.
      if (i < patch.expected.size() && bytes[at] == patch.expected[i] && bytes[at] != patch.replacement[i]) {
        bytes[at] = patch.replacement[i];
        changes.push_back({static_cast<std::uint32_t>(at), bytes[at]});
      }
    }
  }
  return changes;
}

std::string stray_exe(const std::string& old, const std::vector<ExeChange>& changes, std::string_view exe) {
  // Checked first, because the indexes below were made for a file of the old size.
  if (exe.size() != old.size()) return "star.exe of " + std::to_string(exe.size()) + " bytes";
  std::vector<bool> patched(old.size());
  for (const ExeChange& c : changes) {
    // A mark is never taken back, so any value listed for that byte will do.
    if (exe[c.at] == c.value) patched[c.at] = true;
  }
  for (std::size_t at = 0; at < old.size(); ++at) {
    if (exe[at] != old[at] && !patched[at]) return "star.exe byte " + std::to_string(at);
  }
  return "";
}

}  // namespace starcz::test
