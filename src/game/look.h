// What the game folder holds, against the game versions a package fits:
// which version its star.exe and data/star.dat belong to, and how far the
// translation is in. The installer decides from it, before it writes
// anything, whether to install, to offer the original back, or to refuse.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/files.h"
#include "game/fingerprint.h"
#include "game/game_versions.h"
#include "patcher/patch_list.h"

namespace starcz {

struct GameLook {
  enum class Exe {
    Original,       // the version's original
    PartlyPatched,  // some patches in, as a stopped install leaves it
    Translated,     // every patch in
  };
  const GameVersion* version = nullptr;  // both files are of it; null: an unknown game
  Exe exe = Exe::Original;
  bool dat_translated = false;
  std::optional<Fingerprint> exe_fingerprint;  // nullopt: there is no star.exe
  Fingerprint dat_fingerprint;

  bool installed() const { return version && exe == Exe::Translated && dat_translated; }
  bool original() const { return version && exe == Exe::Original && !dat_translated; }
};

// exe: star.exe's fingerprint (what exe_digests asks for at least),
// nullopt when it is missing; exeBytes gives its bytes, asked for only
// where they must be looked at. A star.exe that is
// neither the original nor the translated file of a version counts as that
// version's when taking the patches out again (each expected text written
// back over its replacement) gives the original: a list that a package
// checked against its versions matches them fully, so this is exact.
// `patches` is asked for only when a star.exe has to be looked at so.
GameLook look_at_game(const std::vector<GameVersion>& versions, const std::optional<Fingerprint>& exe,
                      const std::function<std::string()>& exeBytes, const Fingerprint& dat,
                      const std::function<std::vector<Patch>()>& patches);

// The executable with every patch taken out: the expected text written over
// each patch's range, the last patch first. Patches that reach outside the
// executable are left out.
std::string without_patches(std::string exe, const std::vector<Patch>& patches);

// The whole patch list, read as the patcher reads it; a list that cannot be
// read fails with its EInOutError.
std::vector<Patch> read_patches(files::FileSystem& fs, const std::string& listPath);

}  // namespace starcz
