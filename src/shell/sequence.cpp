#include "shell/sequence.h"

#include <stdexcept>

#include "archive/names.h"
#include "archive/rebuild.h"
#include "archive/unpack.h"
#include "compat/one_heap.h"
#include "files/files.h"
#include "files/host.h"
#include "patcher/patch_exe.h"
#include "shell/find_game.h"
#include "shell/known_game.h"
#include "shell/texts.h"

namespace starcz {
namespace {

// The names of those that could not be copied: the run goes on, but the
// completion message must not say they are there.
std::vector<std::string> copy_extra_files(files::FileSystem& fs, const std::string& installerDir,
                                          const std::string& gameDir) {
  std::vector<std::string> not_copied;
  for (const char* name : kExtraFiles) {
    // Over the spelling the game folder lists, which a case-blind disk keeps.
    if (!fs.copy_file(installerDir + kPackageAloneFolder + name, fs.listed_path(gameDir + name))) {
      not_copied.push_back(name);
    }
  }
  return not_copied;
}

std::string completion_text(const std::vector<std::string>& not_copied) {
  std::string text = texts::kCompletion;
  for (const std::string& name : not_copied) text += std::string("\r") + texts::kExtraNotCopied + name + ".";
  return text;
}

// The game folder the run goes on with: the one chosen when it holds the
// game, else the one near it that does when the player takes it; none
// after the wrong-folder message.
std::optional<std::string> game_folder(files::FileSystem& fs, const std::string& chosen, WindowOps& window) {
  if (fs.file_exists(chosen + "data\\star.dat")) return chosen;
  const std::vector<std::string> near = game_folders_near(fs, chosen);
  if (near.size() == 1 && window.ask_yes_no(found_game_question(near[0]))) {
    window.use_game_folder(near[0]);
    return near[0];
  }
  window.show_message(wrong_folder_text(near));
  return std::nullopt;
}

std::string already_installed(const GameVersion& version) {
  return "Překlad je v této hře už nainstalován (verze „" + version.label +
         "“).\nChcete vrátit původní hru, bez překladu?";
}

InstallResult restored(WindowOps& window, RestoreResult result, char separator) {
  if (result == RestoreResult::AlreadyOriginal) return InstallResult::AlreadyOriginal;
  window.disable_start_button();
  window.set_status(texts::kDone);
  window.hide_progress();
  window.show_message(texts::restored(separator));
  return InstallResult::Restored;
}

InstallerFolders folders_of_this_program(files::FileSystem& fs) {
  return folders_of_program(files::native_host().program_path(), fs.separator());
}

}  // namespace

InstallResult run_install(files::FileSystem& fs, const std::string& GameDir, WindowOps& window) {
  return run_install(fs, GameDir, folders_of_this_program(fs), window);
}

InstallResult run_install(files::FileSystem& fs, const std::string& chosen, const InstallerFolders& folders,
                          WindowOps& window) {
  const std::optional<std::string> found = game_folder(fs, chosen, window);
  if (!found) return InstallResult::WrongGameFolder;
  const std::string& GameDir = *found;
  // The game's files are named as their folders list them from here on: on
  // a case-blind disk a file opened or replaced under another spelling
  // takes that spelling, or is written under a name the folder does not show.
  const std::string archive = fs.listed_path(GameDir + "data\\star.dat");
  const std::string exe = fs.listed_path(GameDir + "star.exe");
  const std::optional<std::vector<GameVersion>> versions = read_package_versions(fs, folders);

  // The game's lock, from the unpacking to the end of the run: star.exe and
  // the extra files are the game's too.
  OldArchive old(fs, archive);
  std::optional<KnownGame> game;
  if (versions) {
    // Before anything is written: a game the package does not fit is
    // refused, an installed one offered back, and what the later stages
    // need is there.
    old.open();
    game = look_at(fs, old, GameDir, exe, folders, *versions);
    if (game->installed) {
      if (!window.ask_yes_no(already_installed(*game->look.version))) return InstallResult::AlreadyInstalled;
      return restored(window, restore_original(fs, old, *game, window), fs.separator());
    }
    check_before_installing(fs, *game, folders);
  }
  window.disable_folder_button();

  // The working folder lives in memory: nothing of the game is written into
  // the package, which so works again, and loses nothing it held.
  WorkingFolder work(folders.DataDir);
  window.set_status(texts::kUnpacking);
  // What the install replaces is kept first: the original archive as it is
  // taken apart.
  if (game) keep_for_restore(fs, old, *game);
  UnpackArchive(fs, old, work, window);
  window.set_status(texts::kRebuilding);
  RebuildArchive(fs, old, work, window);
  window.set_status(texts::kCleaning);
  work.clear();
  return_freed_memory();
  window.set_status(texts::kPatching);
  PatchExe(fs, exe, folders.InstallerDir);
  window.set_status(texts::kCopying);
  const std::vector<std::string> not_copied = copy_extra_files(fs, folders.InstallerDir, GameDir);

  window.disable_start_button();
  window.set_status(texts::kDone);
  window.hide_progress();
  window.show_message(completion_text(not_copied));
  return InstallResult::Completed;
}

InstallResult run_restore(files::FileSystem& fs, const std::string& GameDir, WindowOps& window) {
  return run_restore(fs, GameDir, folders_of_this_program(fs), window);
}

InstallResult run_restore(files::FileSystem& fs, const std::string& chosen, const InstallerFolders& folders,
                          WindowOps& window) {
  const std::optional<std::string> found = game_folder(fs, chosen, window);
  if (!found) return InstallResult::WrongGameFolder;
  const std::string& GameDir = *found;
  const std::string archive = fs.listed_path(GameDir + "data\\star.dat");
  const std::optional<std::vector<GameVersion>> versions = read_package_versions(fs, folders);
  if (!versions) throw std::runtime_error(texts::kNoVersionsToRestore);
  OldArchive old(fs, archive);
  old.open();
  const KnownGame game = look_at(fs, old, GameDir, fs.listed_path(GameDir + "star.exe"), folders, *versions);
  return restored(window, restore_original(fs, old, game, window), fs.separator());
}

}  // namespace starcz
