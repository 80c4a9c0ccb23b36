// The in-memory install (see memory_install.h).
#include "support/memory_install.h"

#include <exception>

#include "archive/slots.h"
#include "files/errors.h"
#include "shell/sequence.h"
#include "shell/window_ops.h"
#include "support/silent_window.h"

namespace starcz::test {
namespace {}  // namespace

// Puts a described game and package into a memory file system, runs the install over it and
// reports how it ended. write() makes the folders even when the has_ flags leave their files out,
// so a test can take away single parts. run_memory_install() turns exceptions into a RunOutcome,
// and files_outside() finds whatever lies beyond the two folders.
void MemoryInstall::write(files::MemoryFileSystem& fs) const {
  const std::string game = kMemoryGameDir;
  const std::string package = kMemoryPackageDir;
  fs.make_folder(game + "data");
  fs.make_folder(package + "data");
  fs.make_folder(package + "alone");
  if (has_archive) fs.put(game + "data/star.dat", archive);
  if (has_exe) fs.put(game + "star.exe", exe);
  for (const auto& [name, content] : game_files) fs.put(game + name, content);
  for (const auto& [name, content] : translated) fs.put(package + "data/" + name, content);
  if (has_patch_list) fs.put(package + "alone/star.txt", patch_list);
  for (const auto& [name, content] : extras) fs.put(package + "alone/" + name, content);
}

RunOutcome run_memory_install(files::FileSystem& fs) {
  // CurrentEntry and FullOffsetSeen are global, so each run starts them afresh.
  CurrentEntry = {};
  FullOffsetSeen = false;
  SilentWindow window;
  RunOutcome o;
  try {
    const InstallResult r = run_install(fs, kMemoryGameDir, folders_of_program(kMemoryProgram, '/'), window);
    o.ending =
        r == InstallResult::Completed ? RunOutcome::Ending::Completed : RunOutcome::Ending::WrongFolder;
  } catch (const EInOutError& e) {
    o.code = e.code();
    o.text = e.what();
  } catch (const std::exception& e) {
    o.code = -1;
    o.text = e.what();
  }
  // The window lives outside the try block, so its status is reported after a failure too.
  o.status = window.status;
  return o;
}

std::vector<std::string> files_outside(files::MemoryFileSystem& fs) {
  std::vector<std::string> outside;
  for (const std::string& path : fs.all_files("/")) {
    // The slash in the prefix counts: games/x is outside, game/x is not.
    if (path.rfind("game/", 0) != 0 && path.rfind("pkg/", 0) != 0) outside.push_back(path);
  }
  return outside;
}

}  // namespace starcz::test
