// The look before writing, the keeping and the restore (known_game.h).
#include "shell/known_game.h"

#include <stdexcept>

#include "archive/names.h"
#include "files/errors.h"
#include "files/path_pieces.h"
#include "game/kept_originals.h"
#include "shell/texts.h"
#include "text/ascii.h"

namespace starcz {
namespace {

// What the player is told when the game is not one the package fits; the
// front end shows it as it shows an error.
class GameRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string quoted(const std::string& label) {
  return "„" + label + "“";
}

std::string labels_of(const std::vector<GameVersion>& versions) {
  std::string out;
  for (const GameVersion& v : versions) out += (out.empty() ? "" : ", ") + quoted(v.label);
  return out;
}

std::string described(const std::string& name, const Fingerprint& f) {
  return name + ": " + std::to_string(f.size) + " bajtů, SHA-256 " + short_id(f);
}

// Which listed version a file is (its original or its translation), if any.
const GameVersion* version_of(const std::vector<GameVersion>& versions, const Fingerprint& f, bool exe) {
  for (const GameVersion& v : versions) {
    if (exe ? (same_file(f, v.original_exe) || same_file(f, v.translated_exe))
            : (same_file(f, v.original_dat) || same_file(f, v.translated_dat))) {
      return &v;
    }
  }
  return nullptr;
}

// Other executables in the game folder: another edition's (SCHWEIF.EXE).
std::vector<std::string> other_executables(files::FileSystem& fs, const std::string& gameDir) {
  std::vector<std::string> found;
  try {
    for (const std::string& name : fs.list_plain_files(gameDir)) {
      const std::string folded = text::ascii_lower(name);
      if (folded.size() > 4 && folded.ends_with(".exe") && folded != "star.exe") found.push_back(name);
    }
  } catch (const EInOutError&) {
    // only a hint: a folder that cannot be listed names none
  }
  return found;
}

std::string refusal(files::FileSystem& fs, const KnownGame& game, const std::vector<GameVersion>& versions) {
  const std::string dat_name = texts::archive_name(fs.separator());
  std::string text = "Tuto verzi hry překlad nezná, a proto v ní nic nezměnil.\n";
  const GameLook& look = game.look;
  if (!look.exe_fingerprint) {
    text += "Ve složce hry chybí star.exe";
    const std::vector<std::string> others = other_executables(fs, game.game_dir);
    for (std::size_t i = 0; i < others.size(); ++i) {
      text += (i == 0 ? " (je tam " : ", ") + others[i];
      if (i + 1 == others.size()) text += ": to je jiná verze hry)";
    }
    text += ".\n";
  } else {
    const GameVersion* exe = version_of(versions, *look.exe_fingerprint, true);
    const GameVersion* dat = version_of(versions, look.dat_fingerprint, false);
    if (exe && dat) {
      text += "star.exe je z verze " + quoted(exe->label) + ", ale " + dat_name + " z verze " +
              quoted(dat->label) + ".\n";
    }
    if (!exe) text += described("star.exe", *look.exe_fingerprint) + "\n";
    if (!dat) text += described(dat_name, look.dat_fingerprint) + "\n";
  }
  text += "Překlad je pro verze: " + labels_of(versions) + ".";
  return text;
}

std::string extra_source(const InstallerFolders& folders, const char* name) {
  return folders.InstallerDir + kPackageAloneFolder + name;
}

// The extra files in the game are the package's: the last stage is done.
bool extras_in(files::FileSystem& fs, const std::string& gameDir, const InstallerFolders& folders) {
  for (const char* name : kExtraFiles) {
    const std::optional<std::string> ours = read_if_there(fs, extra_source(folders, name));
    if (ours && read_if_there(fs, fs.listed_path(gameDir + name)) != ours) return false;
  }
  return true;
}

void need_room(files::FileSystem& fs, const std::string& folder, std::int64_t bytes) {
  const std::optional<std::int64_t> free = fs.free_space(folder);
  if (free && bytes > *free) throw EInOutError(kDiskFull, folder).with_room({folder, bytes, *free});
}

std::vector<std::string> extra_names() {
  return {std::begin(kExtraFiles), std::end(kExtraFiles)};
}

// Writes the bytes of `wanted` that differ from the file's, in place.
void write_differences(files::FileSystem& fs, const std::string& path, const std::string& now,
                       const std::string& wanted) {
  files::File exe = fs.open(path);
  for (std::size_t i = 0; i < wanted.size();) {
    if (now[i] == wanted[i]) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < wanted.size() && now[end] != wanted[end]) ++end;
    exe.seek(static_cast<std::int64_t>(i));
    exe.write(wanted.data() + i, end - i);
    i = end;
  }
  exe.flush();
  exe.close();
}

}  // namespace

std::optional<std::vector<GameVersion>> read_package_versions(files::FileSystem& fs,
                                                              const InstallerFolders& folders) {
  // Only a list that is not there means a package without one.
  const std::optional<std::string> bytes =
      read_if_there(fs, folders.InstallerDir + kPackageAloneFolder + kGameVersionsFile);
  if (!bytes) return std::nullopt;
  try {
    std::vector<GameVersion> versions = parse_game_versions(*bytes);
    if (versions.empty()) throw GameVersionsError(1, "no version is listed");
    return versions;
  } catch (const GameVersionsError& e) {
    throw GameRefused(std::string("Seznam verzí hry v balíčku (alone") + fs.separator() + kGameVersionsFile +
                      ") nejde přečíst, " + e.what() + ". Rozbalte balíček znovu, celý.");
  }
}

KnownGame look_at(files::FileSystem& fs, OldArchive& old, const std::string& gameDir,
                  const std::string& exePath, const InstallerFolders& folders,
                  const std::vector<GameVersion>& versions) {
  KnownGame game;
  game.game_dir = gameDir;
  game.exe_path = exePath;
  game.archive_path = old.path();
  game.patch_list_path = folders.InstallerDir + kPackageAloneFolder + kPatchListName;
  // Both files' pieces are taken together on all cores where the system
  // lets threads read side by side (not under the test layers, whose
  // operations count in order).
  const bool side_by_side = fs.writes_side_by_side(files::folder_of(old.path()));
  std::optional<files::File> exe = open_if_there(fs, exePath);
  std::vector<ToFingerprint> sources = {{&old.file(), {}, dat_digests(versions, side_by_side)}};
  if (exe) sources.push_back({&*exe, {}, exe_digests(versions, side_by_side)});
  const std::vector<Fingerprint> taken = fingerprints_of(sources);
  game.look = look_at_game(
      versions, exe ? std::optional<Fingerprint>(taken[1]) : std::nullopt, [&] { return read_whole(*exe); },
      taken[0], [&] { return read_patches(fs, game.patch_list_path); });
  if (!game.look.version) {
    // The player is told the whole digests (as sha256sum prints them),
    // which the pieces' alone do not give.
    const Digests whole{true, false, false};
    if (exe && game.look.exe_fingerprint->sha256.empty()) {
      game.look.exe_fingerprint->sha256 = fingerprint_of_open(*exe, whole).sha256;
    }
    if (game.look.dat_fingerprint.sha256.empty()) {
      game.look.dat_fingerprint.sha256 = fingerprint_of_open(old.file(), whole).sha256;
    }
  }
  if (exe) exe->close();
  if (!game.look.version) throw GameRefused(refusal(fs, game, versions));
  game.installed = game.look.installed() && extras_in(fs, gameDir, folders);
  return game;
}

void check_before_installing(files::FileSystem& fs, const KnownGame& game, const InstallerFolders& folders) {
  // The unpacking's own failure for a package without data/, met here.
  if (!fs.folder_exists(folders.DataDir)) throw EInOutError(kInvalidFilename, folders.DataDir);
  // Opened for writing as the patcher opens it, and closed unchanged.
  fs.open(game.exe_path).close();
  // The list checked against the version when the package was built: here
  // only that it can be read.
  fs.open_text(game.patch_list_path).close();
  std::int64_t extras = 0;
  for (const char* name : kExtraFiles) {
    files::File extra = fs.open_text(extra_source(folders, name));
    extras += extra.size();
    extra.close();
  }
  const std::string data_folder = files::folder_of(game.archive_path);
  const std::optional<std::int64_t> kept_archive =
      game.look.dat_translated ? std::nullopt : std::optional<std::int64_t>(game.look.dat_fingerprint.size);
  const std::int64_t kept = bytes_to_keep(fs, game.game_dir, extra_names(), kept_archive);
  // The new archive is written beside the old one before it replaces it.
  need_room(fs, data_folder, kept + game.look.version->translated_dat.size);
  need_room(fs, game.game_dir, kept + extras);
}

void keep_for_restore(files::FileSystem& fs, OldArchive& old, const KnownGame& game) {
  if (!game.look.dat_translated) {
    keep_archive(fs, old.file(), files::folder_of(game.archive_path) + kKeptArchiveName,
                 game.look.version->original_dat);
  }
  keep_extras(fs, game.game_dir, extra_names());
}

RestoreResult restore_original(files::FileSystem& fs, OldArchive& old, const KnownGame& game,
                               WindowOps& window) {
  const GameLook& look = game.look;
  const std::string kept_archive = files::folder_of(game.archive_path) + kKeptArchiveName;
  const std::optional<std::vector<KeptExtra>> record = read_kept_record(fs, game.game_dir);
  const bool kept_archive_there = fs.file_exists(kept_archive);
  if (look.original() && !record && !kept_archive_there) {
    window.show_message(texts::kAlreadyOriginal);
    return RestoreResult::AlreadyOriginal;
  }
  const Fingerprint& original_dat = look.version->original_dat;
  if (look.dat_translated && !file_is(fs, kept_archive, original_dat)) {
    throw GameRefused(texts::no_kept_archive(fs.separator()) + "\n" + texts::kNothingChanged);
  }
  std::optional<std::string> exe, original_exe;
  if (look.exe != GameLook::Exe::Original) {
    exe = read_if_there(fs, game.exe_path);
    original_exe = without_patches(*exe, read_patches(fs, game.patch_list_path));
    // Exact only where the list's expected texts are the original's bytes.
    if (!bytes_are(*original_exe, look.version->original_exe)) {
      throw GameRefused(std::string(texts::kExeNotRestorable) + "\n" + texts::kNothingChanged);
    }
    fs.open(game.exe_path).close();  // read-only or held: stops here, nothing written
  }
  window.disable_folder_button();
  window.set_status(texts::kRestoring);

  // star.exe first, star.dat after: a restore cut off in between leaves a
  // game that the next run recognises, either way.
  if (exe) write_differences(fs, game.exe_path, *exe, *original_exe);
  if (look.dat_translated) {
    if (!fs.replaces_open_files()) old.file().close();
    fs.replace_file(kept_archive, game.archive_path);
  } else if (kept_archive_there) {
    fs.delete_file(kept_archive);
  }
  if (record) {
    for (const KeptExtra& e : *record) {
      const std::string path = fs.listed_path(game.game_dir + e.name);
      if (e.bytes) {
        write_whole(fs, path, *e.bytes);
      } else if (!fs.delete_file(path) && fs.file_exists(path)) {
        throw EInOutError(kAccessDenied, path);
      }
    }
    // Last: while it is there, a run cut off before this point is finished by the next.
    fs.delete_file(game.game_dir + kKeptRecordName);
  }
  return RestoreResult::Restored;
}

}  // namespace starcz
