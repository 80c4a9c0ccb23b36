// One install run on a scratch copy of a game, for its fingerprints.
#include "version_fingerprints.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

#include "archive/names.h"
#include "archive/old_archive.h"
#include "archive/progress.h"
#include "archive/rebuild.h"
#include "archive/slots.h"
#include "archive/unpack.h"
#include "archive/working_folder.h"
#include "content_files.h"
#include "digest/sha256.h"
#include "files/path_pieces.h"
#include "game/fingerprint.h"
#include "held_interrupts.h"
#include "patcher/patch_exe.h"
#include "program/installer_folders.h"
#include "tool_util.h"

namespace starcz::tool {
namespace {

constexpr std::size_t kBlock = 1024 * 1024;

// The run starts from the slot routines' state as an installer program
// starts, whatever runs came before in this process; the tool's own state
// comes back after it.
class FreshSlotState {
 public:
  FreshSlotState() : entry_(CurrentEntry), seen_(FullOffsetSeen) {
    CurrentEntry = {};
    FullOffsetSeen = false;
  }
  ~FreshSlotState() {
    CurrentEntry = entry_;
    FullOffsetSeen = seen_;
  }
  FreshSlotState(const FreshSlotState&) = delete;
  FreshSlotState& operator=(const FreshSlotState&) = delete;

 private:
  typ1 entry_;
  bool seen_;
};

// What a complete install makes of star.exe and star.dat: the install's
// archive and patch stages in its order (the extra files change neither).
// Between the stages a held interrupt stops the run, so that the scratch
// copy goes before the program ends. The tests hold the result against the
// installer's own sequence.
void run_stages(files::FileSystem& fs, const std::string& archive, const std::string& exe,
                const InstallerFolders& folders) {
  UnseenProgress progress;
  OldArchive old(fs, archive);
  WorkingFolder work(folders.DataDir);
  UnpackArchive(fs, old, work, progress);
  stop_if_interrupted();
  RebuildArchive(fs, old, work, progress);
  stop_if_interrupted();
  PatchExe(fs, exe, folders.InstallerDir);
}

// A new file with the bytes of `from`, and their fingerprint. Not copy_file:
// that carries a read-only game file's bit, and the install must write the copy.
Fingerprint copy_for_run(files::FileSystem& fs, const std::string& from, const std::string& to) {
  files::File in = about(from, [&] { return fs.open_text(from); });
  files::File out = about(to, [&] { return fs.create(to); });
  const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(kBlock);
  FingerprintInOrder read;
  while (const std::size_t n = about(from, [&] { return in.read_some(buffer.get(), kBlock); })) {
    read.add(buffer.get(), n);
    about(to, [&] { out.write(buffer.get(), n); });
  }
  about(to, [&] { out.close(); });
  in.close();
  return read.finish();
}

// The scratch game folder: made empty, and removed with whatever the run
// put into it (the two files, the extra files; its own temporary files go
// with the run).
class ScratchGame {
 public:
  // dir: with its trailing separator.
  ScratchGame(files::FileSystem& fs, const std::string& dir) : fs_(fs), dir_(dir) {
    about(dir_, [&] { fs_.create_folder(dir_.substr(0, dir_.size() - 1)); });
    made_ = true;
    try {
      about(dir_, [&] { fs_.create_folder(dir_ + "data"); });
    } catch (...) {
      remove();
      throw;
    }
  }
  ~ScratchGame() { remove(); }
  ScratchGame(const ScratchGame&) = delete;
  ScratchGame& operator=(const ScratchGame&) = delete;

  const std::string& dir() const { return dir_; }
  std::string exe() const { return dir_ + "star.exe"; }
  std::string archive() const { return dir_ + "data" + fs_.separator() + "star.dat"; }

  // False when something stays.
  bool remove() {
    if (!made_) return true;
    std::vector<std::string> files = {exe(), archive()};
    for (const char* name : kExtraFiles) files.push_back(dir_ + name);
    for (const std::string& f : files) {
      if (fs_.file_exists(f)) fs_.delete_file(f);
    }
    if (fs_.folder_exists(dir_ + "data")) fs_.remove_folder(dir_ + "data");
    fs_.remove_folder(dir_.substr(0, dir_.size() - 1));
    made_ = fs_.folder_exists(dir_);
    return !made_;
  }

 private:
  files::FileSystem& fs_;
  std::string dir_;
  bool made_ = false;
};

// The names in the package's data/ before the run.
std::vector<std::string> names_in(files::FileSystem& fs, const std::string& data_dir) {
  return about(data_dir, [&] { return list_content_files(fs, data_dir).names; });
}

}  // namespace

GameVersion fingerprint_version(files::FileSystem& fs, const std::string& package_dir,
                                const std::string& game_dir, const std::string& label) {
  const HeldInterrupts held;
  const char sep = fs.separator();
  const std::string package = as_folder(fs, package_dir);
  const std::string game = as_folder(fs, game_dir);
  const std::string listed = package + "alone" + sep + kGameVersionsFile;
  if (fs.file_exists(listed)) {
    throw ToolError(listed + " is there already: the run would check the game against it");
  }
  // As the installer in the package folder works them out.
  const InstallerFolders folders{package, package + kPackageDataFolder};
  GameVersion version;
  version.label = label;
  const std::string data_dir = package + "data" + sep;
  const std::vector<std::string> shipped = names_in(fs, data_dir);
  ScratchGame scratch(fs, package + kScratchGameFolder + sep);
  version.original_exe = copy_for_run(fs, game + "star.exe", scratch.exe());
  stop_if_interrupted();
  version.original_dat = copy_for_run(fs, game + "data" + sep + "star.dat", scratch.archive());
  stop_if_interrupted();
  try {
    const FreshSlotState fresh;
    run_stages(fs, scratch.archive(), scratch.exe(), folders);
  } catch (const Interrupted&) {
    throw;
  } catch (const std::exception& e) {
    throw ToolError("the install into a copy of " + game + " stopped: " + error_box_text(e.what()));
  }
  stop_if_interrupted();
  version.translated_exe = about(scratch.exe(), [&] { return fingerprint_of(fs, scratch.exe()); });
  version.translated_dat = about(scratch.archive(), [&] { return fingerprint_of(fs, scratch.archive()); });
  // The install writes nothing into the package: what differs now is not ours to ship.
  if (names_in(fs, data_dir) != shipped) {
    throw ToolError("the files in " + data_dir + " changed while the game's fingerprints were taken");
  }
  if (!scratch.remove()) throw ToolError("cannot remove the scratch folder " + scratch.dir());
  return version;
}

std::string default_label(files::Host& host, const std::string& game_dir) {
  const auto last_name = [](const std::string& folder) {
    const std::string path = files::without_trailing_separators(folder);
    return path.substr(files::folder_of(path).size());
  };
  std::string name = last_name(game_dir);
  if (name == ".") name = last_name(host.current_folder());
  return name == ".." ? "" : name;
}

std::string label_problem(const std::string& label) {
  // The list's own rule: a label that would not read back as written.
  const Fingerprint some{1, std::string(64, '0'), ""};
  const Fingerprint other{1, std::string(64, '1'), ""};
  try {
    format_game_versions({GameVersion{label, some, some, other, other}});
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "";
}

}  // namespace starcz::tool
