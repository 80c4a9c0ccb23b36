// Fuzz target: arbitrary bytes as the game archive, unpacked into a fresh
// working folder and rebuilt. Checks: every extracted file holds what the
// directory walk of the translator's tool says the unpacking extracts (the
// entry's bytes, zeros past the archive's end), and a rebuilt archive holds
// each slot's file back to back at the offsets its slots give.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "archive/directory.h"
#include "archive/rebuild.h"
#include "archive/slots.h"
#include "archive/unpack.h"
#include "files/errors.h"
#include "fuzz_scratch.h"

namespace {

using namespace starcz;
namespace fs = std::filesystem;

constexpr std::int64_t kMaxExtracted = 8 << 20;  // skip inputs that would write more

class NoProgress : public Progress {
 public:
  void set_progress_max(int max) override { max_ = max; }
  int progress_max() const override { return max_; }
  void set_progress_position(int) override {}

 private:
  int max_ = 100;
};

void check(bool ok) {
  if (!ok) __builtin_trap();
}

std::string folded(std::string name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& dir = fuzz::scratch();
  const std::string archive(reinterpret_cast<const char*>(data), size);
  const fs::path archive_path = dir / "star.dat";
  const fs::path work = dir / "data";

  // What the unpacking should extract, by the tool's walk over the same
  // header, from the program's initial state.
  CurrentEntry = {};
  FullOffsetSeen = false;
  std::vector<std::uint8_t> header(kDataStart, 0);
  header[0] = size > 0 ? data[0] : 0;
  for (std::size_t i = 1; i < kDataStart - 1 && i < size; ++i) header[i] = data[i];
  const std::vector<DirectoryEntry> walk = walk_directory(header);
  std::map<std::string, std::string> expected;  // folded name -> content
  bool unsafe = false;
  bool empty_name = false;
  std::int64_t extracted = 0;
  for (const DirectoryEntry& e : walk) {
    if (e.placeholder) continue;
    // A name that is no file inside the working folder stops the unpacking
    // with "Invalid filename"; an empty one names the folder itself.
    if (e.name.find_first_of("\\/:") != std::string::npos || e.name == "." || e.name == "..") unsafe = true;
    if (e.name.empty()) unsafe = empty_name = true;
    if (unsafe || expected.count(folded(e.name)) || folded(e.name) == "dummy") continue;
    std::string content(static_cast<std::size_t>(e.length), '\0');
    const std::int64_t start = kDataStart + std::int64_t{e.offset};
    for (std::int64_t i = 0; i < e.length && start + i < static_cast<std::int64_t>(size); ++i) {
      content[static_cast<std::size_t>(i)] = archive[static_cast<std::size_t>(start + i)];
    }
    extracted += e.length;
    expected[folded(e.name)] = std::move(content);
  }
  if (extracted > kMaxExtracted) return 0;

  std::error_code ec;
  fs::remove_all(work, ec);
  fs::create_directories(work);
  fuzz::write_whole(work / "DUMMY", nullptr, 0);  // as an installer package ships it
  fuzz::write_whole(archive_path, data, size);

  CurrentEntry = {};
  FullOffsetSeen = false;
  NoProgress progress;
  try {
    UnpackArchive(files::native(), archive_path.string(), work.string() + "/", progress);
  } catch (const EInOutError& e) {
    check(unsafe && (empty_name || e.code() == kInvalidFilename));
    return 0;
  }
  check(!unsafe);
  check(fuzz::read_whole(work / "star.cze").size() == kDataStart);
  for (const auto& entry : fs::directory_iterator(work)) {
    const std::string name = entry.path().filename().string();
    if (name == "AA.tmp" || name == "star.cze" || name == "DUMMY" || name[0] == '.') continue;
    const auto found = expected.find(folded(name));
    check(found != expected.end());
    check(fuzz::read_whole(entry.path()) == found->second);
  }

  // The rebuild from what the unpacking left.
  std::map<std::string, std::string> files;  // folded name -> content, before the rebuild
  for (const auto& entry : fs::directory_iterator(work)) {
    files[folded(entry.path().filename().string())] = fuzz::read_whole(entry.path());
  }
  try {
    RebuildArchive(files::native(), archive_path.string(), work.string() + "/", progress);
  } catch (const ArchiveTooLarge&) {
    check(fuzz::read_whole(archive_path) == archive);  // the old archive stays
    return 0;
  }
  const std::string rebuilt = fuzz::read_whole(archive_path);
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
  return 0;
}
