// Fuzz target: arbitrary bytes as the game archive, unpacked into a working
// folder that holds an empty DUMMY and rebuilt, in memory. Checks: the
// package's folder is never written; every entry the run holds stands for
// what the directory walk of the translator's tool says the unpacking
// extracts (the entry's bytes, zeros past the archive's end), and a rebuilt
// archive holds each slot's bytes back to back at the offsets its slots give;
// a rebuild that fails leaves the old archive.
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "archive/directory.h"
#include "archive/entry_name.h"
#include "archive/progress.h"
#include "archive/rebuild.h"
#include "archive/slots.h"
#include "archive/unpack.h"
#include "archive/working_folder.h"
#include "files/errors.h"
#include "fuzz_check.h"
#include "test_layers/memory_files.h"

namespace {

using namespace starcz;
using fuzz::check;
using fuzz::folded;

constexpr std::int64_t kMaxExtracted = 256 << 10;  // skip inputs that would write more
const std::string kArchive = "/game/data/star.dat";
const std::string kWork = "/pkg/data/";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string archive(reinterpret_cast<const char*>(data), size);

  // What the unpacking should extract, by the tool's walk over the same
  // header, from the program's initial state.
  CurrentEntry = {};
  FullOffsetSeen = false;
  std::vector<std::uint8_t> header(kDataStart, 0);
  header[0] = size > 0 ? data[0] : 0;
  for (std::size_t i = 1; i < kDataStart - 1 && i < size; ++i) header[i] = data[i];
  std::map<std::string, const DirectoryEntry*> extracting;  // folded name -> its first entry
  bool refused = false;  // a name that is no entry file stops the unpacking
  std::int64_t extracted = 0;
  const std::vector<DirectoryEntry> walk = walk_directory(header);
  for (const DirectoryEntry& e : walk) {
    if (e.placeholder) continue;
    if (!is_entry_name(e.name) || folded(e.name) == "aa.tmp" || folded(e.name) == "star.cze") refused = true;
    if (refused || extracting.count(folded(e.name)) || folded(e.name) == "dummy") continue;
    extracted += e.length;
    extracting[folded(e.name)] = &e;
  }
  if (extracted > kMaxExtracted) return 0;
  std::map<std::string, std::string> expected;  // folded name -> content
  for (const auto& [name, e] : extracting) {
    std::string content(static_cast<std::size_t>(e->length), '\0');
    const std::size_t start = kDataStart + static_cast<std::size_t>(e->offset);
    const std::size_t n = start < archive.size() ? std::min(content.size(), archive.size() - start) : 0;
    if (n > 0) content.replace(0, n, archive, start, n);
    expected[name] = std::move(content);
  }

  files::MemoryFileSystem fs;
  fs.put(kArchive, archive);
  fs.put(kWork + "DUMMY", "");  // as an installer package ships it

  CurrentEntry = {};
  FullOffsetSeen = false;
  UnseenProgress progress;
  std::optional<OldArchive> opened;
  OldArchive& old = opened.emplace(fs, kArchive);
  WorkingFolder work(kWork);
  try {
    UnpackArchive(fs, old, work, progress);
  } catch (const EInOutError& e) {
    check(refused && e.code() == kInvalidFilename);
    check(fs.all_files(kWork) == std::vector<std::string>{"DUMMY"});
    return 0;
  }
  check(!refused);
  check(fs.all_files(kWork) == std::vector<std::string>{"DUMMY"});
  check(work.header() != nullptr && work.header()->size() == kDataStart);
  std::map<std::string, std::string> files = {
      {"dummy", ""}};  // folded name -> content, as the rebuild takes it
  for (const auto& [name, content] : expected) {
    const WorkingFolder::Range* range = work.find(name);
    check(range != nullptr);
    std::string held(static_cast<std::size_t>(range->length), '\0');
    const std::size_t start = static_cast<std::size_t>(range->start);
    const std::size_t n = start < archive.size() ? std::min(held.size(), archive.size() - start) : 0;
    if (n > 0) held.replace(0, n, archive, start, n);
    check(held == content);
    files[name] = content;
  }
  check(work.find("DUMMY") == nullptr);  // the shipped one

  try {
    RebuildArchive(fs, old, work, progress);
  } catch (const ArchiveTooLarge&) {
    opened.reset();  // the run's end: its lock goes
    check(fs.content(kArchive) == archive && fs.all_files("/game/data").size() == 1);
    return 0;
  }
  const std::string rebuilt = fs.content(kArchive);
  std::int64_t total = 0;
  for (int k = 0; k < kSlotCount; ++k) {
    const std::uint8_t* slot = reinterpret_cast<const std::uint8_t*>(rebuilt.data()) + 1 + 20 * k;
    const std::int64_t offset = slot[17] | (slot[18] << 8) | (slot[19] << 16);
    check(offset == total);
    // The name as the rebuild reads it: from the saved directory, before the
    // slot's offset bytes were replaced.
    DirSlot raw{};
    std::copy(header.begin() + 1 + 20 * k, header.begin() + 21 + 20 * k, raw.begin());
    const std::string& content = files[folded(slot_name(raw))];
    if (!content.empty()) {
      check(rebuilt.compare(static_cast<std::size_t>(kDataStart + offset), content.size(), content) == 0);
    }
    total += static_cast<std::int64_t>(content.size());
  }
  check(rebuilt.size() == static_cast<std::size_t>(total > 0 ? kDataStart + total : kDataStart - 1));
  return 0;
}
