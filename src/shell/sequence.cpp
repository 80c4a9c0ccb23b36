#include "shell/sequence.h"

#include "archive/rebuild.h"
#include "archive/unpack.h"
#include "files/files.h"
#include "patcher/patch_exe.h"
#include "shell/texts.h"

namespace starcz {
namespace {

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

const char* const kExtraFiles[] = {"sound.bat", "cti_mne.txt", "config.bsp", "svitek.txt"};

void empty_data_dir(const std::string& dataDir, WindowOps& window) {
  for (const std::string& name : window.list_plain_files(dataDir)) {
    files::delete_file(dataDir + name);  // a file that will not go stays; nothing reports it
  }
}

void copy_extra_files(const std::string& installerDir, const std::string& gameDir) {
  for (const char* name : kExtraFiles) {
    files::copy_file(installerDir + "alone\\" + name, gameDir + name);  // outcome not looked at
  }
}

}  // namespace

InstallerFolders folders_of_program(const std::string& programPath) {
  std::string::size_type cut = programPath.size();
  while (cut > 0 && !is_separator(programPath[cut - 1])) --cut;
  std::string dir = programPath.substr(0, cut);
  // Exactly one trailing separator, also at a root such as "d:\" or "/".
  while (dir.size() > 1 && is_separator(dir.back()) && is_separator(dir[dir.size() - 2])) dir.pop_back();
  if (dir.empty()) dir = std::string(1, files::native_separator());
  return {dir, dir + "data\\"};
}

InstallResult run_install(const std::string& GameDir, WindowOps& window) {
  return run_install(GameDir, folders_of_program(files::program_path()), window);
}

InstallResult run_install(const std::string& GameDir, const InstallerFolders& folders, WindowOps& window) {
  const std::string archive = GameDir + "data\\star.dat";
  if (!files::file_exists(archive)) {
    window.show_message(texts::kWrongFolder);
    return InstallResult::WrongGameFolder;
  }
  window.disable_folder_button();

  window.set_status(texts::kUnpacking);
  UnpackArchive(archive, folders.DataDir, window);
  window.set_status(texts::kRebuilding);
  RebuildArchive(archive, folders.DataDir, window);
  window.set_status(texts::kCleaning);
  empty_data_dir(folders.DataDir, window);
  window.set_status(texts::kPatching);
  PatchExe(GameDir + "star.exe", folders.InstallerDir);
  window.set_status(texts::kCopying);
  copy_extra_files(folders.InstallerDir, GameDir);

  window.disable_start_button();
  window.set_status(texts::kDone);
  window.hide_progress();
  window.show_message(texts::kCompletion);
  return InstallResult::Completed;
}

}  // namespace starcz
