/*
 * Writes the package and the game an install test starts from, and works out the bytes a finished
 * install must leave. Both sides draw on the same constants and helpers, so input and expected
 * result change together. The value of large has to be the same in all calls of one test, or the
 * two no longer match.
 */
#include "install_fixture.h"

#include "support/test_util.h"
#include "synthetic/archive_fixture.h"

namespace starcz::test {
namespace {

constexpr std::size_t kLargePatch = 3000000;  // bytes patched one at a time
constexpr std::size_t kLargeEntry = 12000000;

std::string original_b(bool large) {
  return large ? std::string(kLargeEntry, 'b') : InstallFixture::kOriginalB;
}

std::string exe(bool large, bool patched) {
  std::string bytes = patched ? InstallFixture::kPatchedExe : InstallFixture::kExe;
  if (large) bytes += std::string(kLargePatch, patched ? 'y' : 'x');
  return bytes;
}

}  // namespace

void make_package(const fs::path& package, bool large) {
  fs::create_directories(package / "data");
  fs::create_directories(package / "alone");
  write_bytes(package / "data" / "A.DAT", InstallFixture::kTranslatedA);
  write_bytes(package / "data" / "DUMMY", "");
  // Positions count from 1 and the new bytes stand before the old: 5 is the K of "0123KLMN89",
  // where KLMN becomes WXYZ.
  std::string list = "5\r\nWXYZ\r\nKLMN";
  if (large) {
    // 11 is the first byte after the ten of kExe, where the run of x begins.
    list += "\r\n11\r\n" + std::string(kLargePatch, 'y') + "\r\n" + std::string(kLargePatch, 'x');
  }
  write_bytes(package / "alone" / "star.txt", list);
  for (const char* name : {"sound.bat", "cti_mne.txt", "config.bsp", "svitek.txt"}) {
    write_bytes(package / "alone" / name, std::string("extra ") + name);
  }
}

void make_game(const fs::path& game, bool large, bool with_exe) {
  fs::create_directories(game / "data");
  ArchiveBuilder archive;
  archive.entry("A.DAT", "original-a").entry("B.DAT", original_b(large)).entry("C.DAT", "");
  write_bytes(game / "data" / "star.dat", archive.bytes());
  if (with_exe) write_bytes(game / "star.exe", exe(large, false));
}

std::string installed_exe(bool large) {
  return exe(large, true);
}

std::string installed_archive_data(bool large) {
  // C.DAT and DUMMY are empty, so they add no bytes here.
  return InstallFixture::kTranslatedA + original_b(large);
}

}  // namespace starcz::test
