#include "shell/sequence.h"

#include "archive/names.h"
#include "archive/rebuild.h"
#include "archive/unpack.h"
#include "compat/one_heap.h"
#include "files/files.h"
#include "files/host.h"
#include "patcher/patch_exe.h"
#include "shell/texts.h"

namespace starcz {
namespace {

void copy_extra_files(files::FileSystem& fs, const std::string& installerDir, const std::string& gameDir) {
  for (const char* name : kExtraFiles) {
    fs.copy_file(installerDir + kPackageAloneFolder + name, gameDir + name);  // outcome not looked at
  }
}

}  // namespace

InstallResult run_install(files::FileSystem& fs, const std::string& GameDir, WindowOps& window) {
  return run_install(fs, GameDir, folders_of_program(files::native_host().program_path(), fs.separator()),
                     window);
}

InstallResult run_install(files::FileSystem& fs, const std::string& GameDir, const InstallerFolders& folders,
                          WindowOps& window) {
  const std::string archive = GameDir + "data\\star.dat";
  if (!fs.file_exists(archive)) {
    window.show_message(texts::kWrongFolder);
    return InstallResult::WrongGameFolder;
  }
  window.disable_folder_button();

  // The game's lock and the working folder's, from the unpacking to the end
  // of the run: star.exe and the extra files are the game's too.
  OldArchive old(fs, archive);
  RunRecord record(fs, folders.DataDir);
  window.set_status(texts::kUnpacking);
  UnpackArchive(fs, old, folders.DataDir, window, record);
  window.set_status(texts::kRebuilding);
  RebuildArchive(fs, old, folders.DataDir, window);
  window.set_status(texts::kCleaning);
  // Only what this run made goes: the package works again, and nothing that
  // was in the working folder before (a saved game, if it is the game's own) is lost.
  record.remove_created();
  return_freed_memory();
  window.set_status(texts::kPatching);
  PatchExe(fs, GameDir + "star.exe", folders.InstallerDir);
  window.set_status(texts::kCopying);
  copy_extra_files(fs, folders.InstallerDir, GameDir);

  window.disable_start_button();
  window.set_status(texts::kDone);
  window.hide_progress();
  window.show_message(texts::kCompletion);
  return InstallResult::Completed;
}

}  // namespace starcz
