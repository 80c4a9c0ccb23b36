// Fuzz target: arbitrary bytes as the patch list, applied to a small
// executable by PatchExe and, with tiny buffers and blocks, by the reader and
// the block cache directly. Both must match a plain byte-by-byte model of
// the list format and the patching: same bytes, same error code.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "files/errors.h"
#include "files/files.h"
#include "fuzz_scratch.h"
#include "patcher/patch_exe.h"
#include "patcher/patch_list.h"

namespace {

using namespace starcz;

constexpr std::size_t kExeSize = 3000;
constexpr int kSeekBeforeStart = 22;  // EINVAL, the POSIX code for it

std::string original_exe() {
  std::string exe(kExeSize, '\0');
  for (std::size_t i = 0; i < kExeSize; ++i) exe[i] = static_cast<char>(i % 7 == 0 ? i / 7 : 'A' + i % 26);
  return exe;
}

// The list format and the patching read straight off the description of
// the format, one byte at a time.
struct Model {
  std::string exe;
  int code = 0;
};

Model model(const std::string& input, std::string exe) {
  std::string list = input.substr(0, input.find('\x1a'));  // byte 26 ends the list
  std::size_t p = 0;
  const auto line_end = [&] {
    if (p < list.size() && list[p] == '\r') {
      ++p;
      if (p < list.size() && list[p] == '\n') ++p;
    }
  };
  const auto text_line = [&] {
    std::string t;
    while (p < list.size() && list[p] != '\r') t += list[p++];
    line_end();
    return t;
  };
  while (p < list.size()) {
    while (p < list.size() && static_cast<unsigned char>(list[p]) <= ' ') ++p;
    std::int32_t position = 0;
    if (p < list.size()) {
      std::string word;
      while (p < list.size() && word.size() < 32 && static_cast<unsigned char>(list[p]) > ' ')
        word += list[p++];
      while (p < list.size() && list[p] != '\r') ++p;
      line_end();
      const std::optional<std::int32_t> v = parse_position(word);
      if (!v) return {exe, kInvalidNumericInput};
      position = *v;
    }
    const std::string r = text_line();
    const std::string e = text_line();
    const std::int64_t start = std::int64_t{position} - 1;
    if (start < 0) return {exe, kSeekBeforeStart};
    for (std::size_t i = 0; i < r.size(); ++i) {
      const std::int64_t at = start + static_cast<std::int64_t>(i);
      if (at >= static_cast<std::int64_t>(exe.size())) return {exe, kReadBeyondEnd};
      if (i < e.size() && exe[static_cast<std::size_t>(at)] == e[i]) exe[static_cast<std::size_t>(at)] = r[i];
    }
  }
  return {exe, 0};
}

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& dir = fuzz::scratch();
  static const std::string exe = original_exe();
  std::filesystem::create_directories(dir / "alone");
  fuzz::write_whole(dir / "alone" / "star.txt", data, size);
  const std::string input(reinterpret_cast<const char*>(data), size);
  const Model expected = model(input, exe);

  // The installer's own path.
  fuzz::write_whole(dir / "star.exe", reinterpret_cast<const std::uint8_t*>(exe.data()), exe.size());
  int code = 0;
  try {
    PatchExe(files::native(), (dir / "star.exe").string(), dir.string() + "/");
  } catch (const EInOutError& e) {
    code = e.code();
  }
  check(code == expected.code);
  check(fuzz::read_whole(dir / "star.exe") == expected.exe);

  // Buffer and block edges everywhere: a reader buffer and cache blocks of a
  // few bytes, sizes taken from the input.
  fuzz::write_whole(dir / "star.exe", reinterpret_cast<const std::uint8_t*>(exe.data()), exe.size());
  const std::size_t buffer = size > 0 ? 1 + data[0] % 7 : 1;
  const std::size_t block = size > 1 ? 1 + data[1] % 13 : 1;
  code = 0;
  try {
    PatchExe(files::native(), (dir / "star.exe").string(), dir.string() + "/", PatchBuffers{buffer, block});
  } catch (const EInOutError& e) {
    code = e.code();
  }
  check(code == expected.code);
  check(fuzz::read_whole(dir / "star.exe") == expected.exe);
  return 0;
}
