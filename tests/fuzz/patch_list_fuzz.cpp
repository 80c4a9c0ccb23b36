// Fuzz target: arbitrary bytes as the patch list, applied in memory to a
// small executable by PatchExe, once as the installer runs it and once with a
// reader buffer, blocks and windows of a few bytes. Both must match a plain
// byte-by-byte model of the list format and the patching: same bytes, same
// error code.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "files/errors.h"
#include "files/files.h"
#include "fuzz_check.h"
#include "patch_model.h"
#include "patcher/patch_exe.h"
#include "patcher/patch_list.h"
#include "test_layers/memory_files.h"

namespace {

using namespace starcz;
using fuzz::check;

constexpr std::size_t kExeSize = 3000;

std::string original_exe() {
  std::string exe(kExeSize, '\0');
  for (std::size_t i = 0; i < kExeSize; ++i) exe[i] = static_cast<char>(i % 7 == 0 ? i / 7 : 'A' + i % 26);
  return exe;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string exe = original_exe();
  const std::string input(reinterpret_cast<const char*>(data), size);
  const fuzz::PatchModel expected = fuzz::patch_model(input, exe);
  files::MemoryFileSystem fs;
  fs.put("/pkg/alone/star.txt", input);

  // The installer's own path.
  fs.put("/game/star.exe", exe);
  int code = 0;
  try {
    PatchExe(fs, "/game/star.exe", "/pkg/");
  } catch (const EInOutError& e) {
    code = e.code();
  }
  check(code == expected.code);
  check(fs.content("/game/star.exe") == expected.exe);

  // Buffer, block and window edges everywhere: a reader buffer, blocks and
  // windows of a few bytes, sizes taken from the input.
  fs.put("/game/star.exe", exe);
  const std::size_t buffer = size > 0 ? 1 + data[0] % 7 : 1;
  const std::size_t block = size > 1 ? 1 + data[1] % 13 : 1;
  const std::size_t window = size > 2 ? 1 + data[2] % 500 : 1;
  code = 0;
  try {
    PatchExe(fs, "/game/star.exe", "/pkg/", PatchBuffers{buffer, block, window});
  } catch (const EInOutError& e) {
    code = e.code();
  }
  check(code == expected.code);
  check(fs.content("/game/star.exe") == expected.exe);
  return 0;
}
