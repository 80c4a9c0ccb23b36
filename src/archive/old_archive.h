// The game's archive as one run holds it: opened once and read only through
// that handle, so that a file put in its place meanwhile (another install, a
// sync program) never mixes into the new one; and the game's lock beside it,
// so that one run at a time works on a game, whatever its package.
#pragma once

#include <memory>
#include <string>

#include "files/files.h"

namespace starcz {

class OldArchive {
 public:
  OldArchive(files::FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
  OldArchive(const OldArchive&) = delete;
  OldArchive& operator=(const OldArchive&) = delete;

  // Opens the archive for reading and writing (a read-only one fails with 5),
  // or with `create_if_missing` makes a missing one, then takes the game's
  // lock: 32 while another run holds it. Once; later calls do nothing.
  void open(bool create_if_missing = false);
  bool opened() const { return lock_ != nullptr; }
  // The run's one handle; positioned reads may share it between threads.
  files::File& file() { return file_; }
  const std::string& path() const { return path_; }

  // A hidden file in the game's data folder, held while the run works on the
  // game. Longer than a slot's name bytes, so that no entry can be named so.
  static constexpr const char* kLockName = ".star-cz-lock-of-this-game";

 private:
  files::FileSystem& fs_;
  std::string path_;
  files::File file_;
  std::unique_ptr<files::Hold> lock_;
};

}  // namespace starcz
