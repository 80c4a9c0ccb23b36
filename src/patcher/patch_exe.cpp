// Applies the patch list to the executable in place. Each patch's range is
// read in blocks and only the span that changes is written back; what ends
// up on disk and which error stops the run are those of a byte-by-byte
// read-compare-write walk over the range.
#include "patcher/patch_exe.h"

#include <algorithm>
#include <vector>

#include "files/files.h"
#include "patcher/patch_list.h"

namespace starcz {
namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

// Fills as much of buffer as the file still holds from the current position.
std::size_t read_up_to(files::File& exe, unsigned char* buffer, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    const std::size_t n = exe.read_some(buffer + got, count - got);
    if (n == 0) break;
    got += n;
  }
  return got;
}

void apply_patch(files::File& exe, const Patch& patch, std::vector<unsigned char>& block) {
  const std::int64_t start = static_cast<std::int64_t>(patch.position) - 1;
  exe.seek(start);  // also for an empty replacement: a position of 0 or less fails here

  const std::string& r = patch.replacement;
  const std::string& e = patch.expected;
  for (std::size_t done = 0; done < r.size();) {
    const std::size_t want = std::min(kBlockSize, r.size() - done);
    const std::int64_t at = start + static_cast<std::int64_t>(done);
    if (done > 0) exe.seek(at);
    const std::size_t got = read_up_to(exe, block.data(), want);

    // A byte of E that is missing counts as a mismatch and stays unchanged.
    std::size_t first = got;
    std::size_t last = 0;
    for (std::size_t i = 0; i < got; ++i) {
      const std::size_t k = done + i;
      const unsigned char replacement = static_cast<unsigned char>(r[k]);
      if (k < e.size() && block[i] == static_cast<unsigned char>(e[k]) && block[i] != replacement) {
        block[i] = replacement;
        first = std::min(first, i);
        last = i + 1;
      }
    }
    // One write over the changed span; the unchanged bytes inside it go back
    // as they were read.
    if (first < last) {
      exe.seek(at + static_cast<std::int64_t>(first));
      exe.write(block.data() + first, last - first);
    }
    if (got < want) throw EInOutError(kReadBeyondEnd);  // after the bytes before the end were handled
    done += got;
  }
}

}  // namespace

void PatchExe(const std::string& exePath, const std::string& installerDir) {
  files::File exe = files::File::open(exePath);  // first, so its failures come before the list's
  files::File list = files::File::open_text(installerDir + "alone\\star.txt");
  PatchListReader reader(list);
  std::vector<unsigned char> block(kBlockSize);
  while (!reader.at_end()) {
    const Patch patch = reader.next();
    apply_patch(exe, patch, block);
  }
  exe.close();
  list.close();
}

}  // namespace starcz
