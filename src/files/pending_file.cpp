// A file that takes its target's place only when finished (commit), built on
// the public file functions alone so that every backend shares it.
#include "files/files.h"

namespace starcz::files {

PendingFile::PendingFile(const std::string& target) : target_(target) {
  // A temporary file left by an earlier failed run is simply emptied.
  file_ = File::create(target + ".tmp");
  file_.start_writeback();  // the commit flushes it: start early
  temp_path_ = file_.path();
}

PendingFile::~PendingFile() {
  if (committed_) return;
  { File closing = std::move(file_); }  // closed before the delete, as Windows needs
  delete_file(temp_path_);
}

void PendingFile::commit() {
  file_.flush();
  file_.close();
  replace_file(temp_path_, target_);
  committed_ = true;
}

}  // namespace starcz::files
