// Writes the game archive anew from the working folder: the saved header with
// fresh offsets, then the entry files back to back. The old archive is
// replaced only when the new one is complete.
#pragma once

#include <stdexcept>
#include <string>

#include "archive/old_archive.h"
#include "archive/progress.h"
#include "files/files.h"

namespace starcz {

// The entries before a slot no longer fit the slot's three offset bytes.
class ArchiveTooLarge : public std::runtime_error {
 public:
  ArchiveTooLarge() : std::runtime_error("Archive too large") {}
};

// dataDir ends in a separator. Throws EInOutError or ArchiveTooLarge; on any
// failure the archive at path stays as it was. Opens `old` unless the
// unpacking did (a missing archive is made), and closes its handle.
void RebuildArchive(files::FileSystem& fs, OldArchive& old, const std::string& dataDir, Progress& progress);
// The same on the archive at a path.
void RebuildArchive(files::FileSystem& fs, const std::string& path, const std::string& dataDir,
                    Progress& progress);

}  // namespace starcz
