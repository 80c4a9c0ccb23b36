#include "archive/old_archive.h"

#include <utility>

#include "archive/slots.h"
#include "files/errors.h"
#include "files/path_pieces.h"

namespace starcz {
namespace {

static_assert(std::char_traits<char>::length(OldArchive::kLockName) > kSlotSize);

}  // namespace

void OldArchive::open(bool create_if_missing) {
  if (opened()) return;
  files::File file;
  try {
    file = fs_.open(path_);
  } catch (const EInOutError& e) {
    // Only a missing archive is created; never empty one that is there.
    if (!create_if_missing || e.code() != kFileNotFound) throw;
    file = fs_.create(path_);
  }
  // After the archive: a read-only or missing one fails as it always did.
  lock_ = fs_.hold(files::folder_of(path_) + kLockName);
  file_ = std::move(file);
}

}  // namespace starcz
