// A small installer package and game folder on disk, and what the game
// folder must hold after a complete install from them.
#pragma once

#include <filesystem>
#include <string>

namespace starcz::test {

struct InstallFixture {
  static constexpr const char* kTranslatedA = "PRELOZENE-A";
  static constexpr const char* kOriginalB = "bbbb";
  static constexpr const char* kExe = "0123KLMN89";
  static constexpr const char* kPatchedExe = "0123WXYZ89";
};

// package/: data/ with the translated "A.DAT" and an empty "DUMMY" (the
// rebuild needs a file for the placeholders), alone/ with the patch list and
// the four extra files ("extra <name>").
// large adds a long patch and a big entry so that a run takes a while.
void make_package(const std::filesystem::path& package, bool large = false);
// game/: data/star.dat (A.DAT, B.DAT, C.DAT, then placeholders) and star.exe.
void make_game(const std::filesystem::path& game, bool large = false, bool with_exe = true);
// The star.exe and star.dat bytes a complete install leaves.
std::string installed_exe(bool large = false);
std::string installed_archive_data(bool large = false);  // from byte 24842 on

}  // namespace starcz::test
