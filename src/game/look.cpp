// The look at the game before anything is written (look.h).
#include "game/look.h"

namespace starcz {
namespace {

// Writes translated only on a match; otherwise the caller's value stays.
bool dat_of(const GameVersion& v, const Fingerprint& dat, bool& translated) {
  if (same_file(dat, v.original_dat)) {
    translated = false;
    return true;
  }
  if (same_file(dat, v.translated_dat)) {
    translated = true;
    return true;
  }
  return false;
}

}  // namespace

std::string without_patches(std::string exe, const std::vector<Patch>& patches) {
  // Where ranges overlap, a later patch changed what an earlier one left, so undoing starts at the
  // end: with A to B, then B to C on one byte, C goes back to B, then A. In list order it would
  // end as B.
  for (auto p = patches.rbegin(); p != patches.rend(); ++p) {
    // Blank lines after the last patch read as one more patch at position 0, which is passed over
    // here.
    if (p->position < 1) continue;
    const std::size_t at = static_cast<std::size_t>(p->position) - 1;
    // apply_patch changes no byte past the shorter text, so the rest of the range is left alone.
    const std::size_t length = std::min(p->replacement.size(), p->expected.size());
    // Testing at first keeps the subtraction from wrapping below zero.
    if (at > exe.size() || length > exe.size() - at) continue;
    exe.replace(at, length, p->expected, 0, length);
  }
  return exe;
}

GameLook look_at_game(const std::vector<GameVersion>& versions, const std::optional<Fingerprint>& exe,
                      const std::function<std::string()>& exeBytes, const Fingerprint& dat,
                      const std::function<std::vector<Patch>()>& patches) {
  GameLook look;
  look.dat_fingerprint = dat;
  if (!exe) return look;
  look.exe_fingerprint = exe;
  const Fingerprint& exe_fp = *look.exe_fingerprint;

  const GameMatch match = match_game(versions, exe_fp, dat);
  if (match.kind != GameMatch::Unknown) {
    look.version = match.version;
    look.exe = match.exe_translated ? GameLook::Exe::Translated : GameLook::Exe::Original;
    look.dat_translated = match.dat_translated;
    return look;
  }
  // A star.exe a stopped install left half patched: only worth the work
  // where star.dat is of a listed version.
  std::optional<Fingerprint> unpatched;
  for (const GameVersion& v : versions) {
    bool translated = false;
    // Taking patches out keeps the length, so a star.exe of another size cannot become this
    // original.
    if (!dat_of(v, dat, translated) || exe_fp.size != v.original_exe.size) continue;
    // In memory: on all cores, whatever the file layer.
    if (!unpatched)
      unpatched = fingerprint_of_bytes(without_patches(exeBytes(), patches()), exe_digests(versions, true));
    if (same_file(*unpatched, v.original_exe)) {
      // Points into the caller's versions, which must outlive the look.
      look.version = &v;
      look.exe = GameLook::Exe::PartlyPatched;
      look.dat_translated = translated;
      return look;
    }
  }
  return look;
}

std::vector<Patch> read_patches(files::FileSystem& fs, const std::string& listPath) {
  files::File list = fs.open_text(listPath);
  PatchListReader reader(list);
  std::vector<Patch> patches;
  while (!reader.at_end()) patches.push_back(reader.next());
  list.close();
  return patches;
}

}  // namespace starcz
