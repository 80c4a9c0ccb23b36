// The known-game fixture (known_game_fixture.h).
#include "support/known_game_fixture.h"

#include <exception>

#include "archive/names.h"
#include "archive/slots.h"
#include "files/errors.h"
#include "game/fingerprint.h"
#include "game/game_versions.h"
#include "game/kept_originals.h"
#include "synthetic/archive_fixture.h"

namespace starcz::test {

// Lays out a small made-up game and its package in memory and runs the install or the restore over
// them. known_game_versions() gets its list from a real run: it installs once without a list,
// takes a snapshot before and after, and fingerprints both. lay_out_known_game() then adds that
// list to the same package, and game_files() gives a view that can be compared with the snapshots.
const InstallerFolders kKnownFolders{"/pkg/", "/pkg/data\\"};
// Counted from 1, "ab" stands at 3 and "cd" at 25 (4 + 20 + 1), the two positions in the patch
// list.
const std::string kKnownExe = "MZab" + std::string(20, 'x') + "cd" + std::string(40, 'y');

Snapshot snapshot(files::MemoryFileSystem& fs, const std::string& under) {
  Snapshot all;
  // The two parts are joined without a separator, so under must end in a slash.
  for (const std::string& path : fs.all_files(under)) all[path] = fs.content(under + path);
  return all;
}

MemoryInstall known_game_install() {
  MemoryInstall m;
  m.archive = ArchiveBuilder().entry("A.DAT", "old A").entry("B.DAT", "old B").entry("END", "").bytes();
  m.exe = kKnownExe;
  m.patch_list = "3\r\nCZ\r\nab\r\n25\r\nQR\r\ncd\r\n";
  m.translated = {{"B.DAT", "translated B"}, {"DUMMY", ""}};
  for (const char* name : kExtraFiles) m.extras.push_back({name, std::string("extra ") + name});
  m.game_files = {{"sound.bat", "@echo the game's own"}};
  return m;
}

KnownRun run_known(files::FileSystem& fs, bool restore, bool answer) {
  // This state is global; without the reset, an earlier run in the same process would carry over.
  CurrentEntry = {};
  FullOffsetSeen = false;
  KnownRun o;
  o.window.answer = answer;
  try {
    o.result = restore ? run_restore(fs, kKnownGame, kKnownFolders, o.window)
                       : run_install(fs, kKnownGame, kKnownFolders, o.window);
  } catch (const EInOutError& e) {
    // result keeps its initial Completed here, so code must be looked at first.
    o.code = e.code();
    o.text = e.what();
  } catch (const std::exception& e) {
    o.code = -1;
    o.text = e.what();
  }
  return o;
}

const KnownGameVersions& known_game_versions() {
  static const KnownGameVersions v = [] {
    KnownGameVersions out;
    const SlotStateGuard slots;
    files::MemoryFileSystem fs;
    known_game_install().write(fs);
    // Taken before the run, since the install changes these files.
    out.original_game = snapshot(fs, kKnownGame);
    const KnownRun o = run_known(fs, false);
    if (o.code != 0) throw std::runtime_error("the clean install failed: " + o.text);
    out.installed_game = snapshot(fs, kKnownGame);
    const GameVersion g{"Test 1.0", fingerprint_of_bytes(out.original_game.at("star.exe")),
                        fingerprint_of_bytes(out.original_game.at("data/star.dat")),
                        fingerprint_of_bytes(out.installed_game.at("star.exe")),
                        fingerprint_of_bytes(out.installed_game.at("data/star.dat"))};
    out.list = format_game_versions({g});
    return out;
  }();
  return v;
}

void lay_out_known_game(files::MemoryFileSystem& fs,
                        const std::function<void(files::MemoryFileSystem&)>& make) {
  known_game_install().write(fs);
  fs.put(std::string("/pkg/alone/") + kGameVersionsFile, known_game_versions().list);
  if (make) make(fs);
}

void put_game(files::MemoryFileSystem& fs, const Snapshot& game) {
  // This only adds or overwrites; files that the snapshot lacks stay in the folder.
  for (const auto& [path, bytes] : game) fs.put(kKnownGame + path, bytes);
}

Snapshot game_files(files::MemoryFileSystem& fs) {
  Snapshot s = snapshot(fs, kKnownGame);
  s.erase(kKeptRecordName);
  s.erase(std::string("data/") + kKeptArchiveName);
  return s;
}

}  // namespace starcz::test
