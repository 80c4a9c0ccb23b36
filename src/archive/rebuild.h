// Writes the game archive anew from the working folder: the saved header with
// fresh offsets, then the entries back to back, each from the shipped file of
// its name or straight from the old archive. The old archive is replaced only
// when the new one is complete.
#pragma once

#include <stdexcept>
#include <string>

#include "archive/old_archive.h"
#include "archive/progress.h"
#include "archive/working_folder.h"
#include "files/files.h"

namespace starcz {

// The entries before a slot no longer fit the slot's three offset bytes.
class ArchiveTooLarge : public std::runtime_error {
 public:
  ArchiveTooLarge() : std::runtime_error("Archive too large") {}
};

// Throws EInOutError or ArchiveTooLarge; on any failure the archive stays as
// it was. What `work` does not hold (the header, an entry) is read from its
// folder's own files, through the handle the unpacking kept where it did.
// Opens `old` unless the unpacking did (a missing archive is made), and
// closes its handle.
void RebuildArchive(files::FileSystem& fs, OldArchive& old, WorkingFolder& work, Progress& progress);
// The same from a folder's own files (dataDir ends in a separator), on the
// archive at a path.
void RebuildArchive(files::FileSystem& fs, const std::string& path, const std::string& dataDir,
                    Progress& progress);

}  // namespace starcz
