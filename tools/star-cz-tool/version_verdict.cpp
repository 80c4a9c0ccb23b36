// The game against the package's list of versions, as the installer's look
// before writing sees it (game/look.h).
#include "version_verdict.h"

#include <vector>

#include "archive/names.h"
#include "game/fingerprint.h"
#include "game/look.h"
#include "tool_util.h"

namespace starcz::tool {
namespace {

// Judges a game folder against the package's version list and words the outcome as a status line
// plus a problem text, which stays empty when the installer would go ahead. The list is read
// first, then the game's two files are fingerprinted, and look_at_game matches them; the small
// helpers here only phrase the parts. A missing list gives no verdict at all, while an unreadable
// game file ends in a ToolError from about.
std::string quoted(const std::string& label) {
  return "\xE2\x80\x9E" + label + "\xE2\x80\x9C";  // „label“, as the installer names versions
}

// The comma goes before each label but the first, for which out is still empty.
std::string labels_of(const std::vector<GameVersion>& versions) {
  std::string out;
  for (const GameVersion& v : versions) out += (out.empty() ? "" : ", ") + quoted(v.label);
  return out;
}

std::string described(const std::optional<Fingerprint>& f) {
  if (!f) return "missing";
  return std::to_string(f->size) + " bytes, SHA-256 " + short_id(*f);
}

const char* exe_state(GameLook::Exe exe) {
  switch (exe) {
    case GameLook::Exe::Original: return "original";
    case GameLook::Exe::PartlyPatched: return "partly patched";
    case GameLook::Exe::Translated: return "translated";
  }
  // Reached only by a value outside the three enumerators.
  return "";
}

}  // namespace

// File-layer failures leave as ToolError through about, while faults in the content leave as
// GameVersionsError, so callers can tell the two apart.
std::vector<GameVersion> read_versions_list(files::FileSystem& fs, const std::string& path) {
  const std::vector<std::uint8_t> bytes = about(path, [&] { return read_whole_file(fs, path); });
  std::vector<GameVersion> versions = parse_game_versions(std::string(bytes.begin(), bytes.end()));
  // The installer refuses an empty list too.
  if (versions.empty()) throw GameVersionsError(1, "no version is listed");
  return versions;
}

std::string versions_list_problem(const GameVersionsError& e) {
  return std::string("alone/versions.txt ") + e.what() +
         ": the installer would refuse to install from this package";
}

std::optional<VersionVerdict> judge_game_version(files::FileSystem& fs, const std::string& package,
                                                 const std::string& game) {
  const char sep = fs.separator();
  const std::string list_path = package + "alone" + sep + kGameVersionsFile;
  // Without a list there is nothing to compare with, which is not a problem of the package.
  if (!fs.file_exists(list_path)) return std::nullopt;
  std::vector<GameVersion> versions;
  try {
    // Only content errors become a verdict here; a ToolError passes on to the caller.
    versions = read_versions_list(fs, list_path);
  } catch (const GameVersionsError& e) {
    return VersionVerdict{"Game version: not known, alone/versions.txt does not read",
                          versions_list_problem(e)};
  }

  const std::string exe_path = game + "star.exe";
  const std::string dat_path = game + "data" + sep + "star.dat";
  // Stays unset when star.exe is missing, which the look still takes as input and described
  // reports as "missing"; a missing star.dat ends the judgement instead.
  std::optional<std::string> exe;
  if (fs.file_exists(exe_path)) {
    const std::vector<std::uint8_t> read = about(exe_path, [&] { return read_whole_file(fs, exe_path); });
    exe = std::string(read.begin(), read.end());
  }
  if (!fs.file_exists(dat_path)) {
    return VersionVerdict{"Game version: not known, the game folder has no data/star.dat", ""};
  }
  const Fingerprint dat = about(dat_path, [&] { return fingerprint_of(fs, dat_path); });
  // Handed over as a function, so the patch list is read only if the look asks for it. It calls
  // read_patches without about, because the catch needs the original EInOutError.
  const auto patches = [&]() -> std::vector<Patch> {
    try {
      return read_patches(fs, package + "alone" + sep + kPatchListName);
    } catch (const EInOutError&) {
      return {};  // named by the patch check; a half-patched star.exe is then not told apart
    }
  };
  // The function returning the bytes dereferences exe, so it may be called only when a star.exe
  // fingerprint was given.
  const GameLook look = look_at_game(
      versions, exe ? std::optional<Fingerprint>(fingerprint_of_bytes(*exe)) : std::nullopt,
      [&] { return *exe; }, dat, patches);
  // Must come before the label is read below, since version is null when nothing matched.
  if (look.version == nullptr) {
    return VersionVerdict{"Game version: none of those alone/versions.txt lists (" + labels_of(versions) +
                              "): star.exe " + described(look.exe_fingerprint) + "; data/star.dat " +
                              described(dat),
                          "the game is none of the versions alone/versions.txt lists: the installer would "
                          "refuse it and change nothing"};
  }
  const std::string label = quoted(look.version->label);
  // Both complete states are ruled out first, so what falls through to the last return is a
  // mixture, such as a translated star.exe beside an original data/star.dat.
  if (look.installed()) {
    return VersionVerdict{"Game version: " + label +
                              ", with this translation installed: the installer offers the original back",
                          ""};
  }
  if (look.original()) {
    return VersionVerdict{"Game version: " + label + ", the original: the translation fits it", ""};
  }
  return VersionVerdict{"Game version: " + label + ", half installed (star.exe " + exe_state(look.exe) +
                            ", data/star.dat " + (look.dat_translated ? "translated" : "original") +
                            "): the installer completes the install",
                        ""};
}

}  // namespace starcz::tool
