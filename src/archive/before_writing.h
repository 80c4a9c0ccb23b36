// What a run makes sure of once the archive's directory is read and before
// it writes anything, so that it stops with the error it would meet later
// having changed nothing: the temporary archive can be made, and the disks
// have room for the entries and for the new archive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/files.h"

namespace starcz {

// Makes the temporary archive beside the archive and removes it again: a
// folder that refuses it fails here as the rebuild would. Returns its name
// when the working folder is the folder it lies in (no entry may then take
// that name), else "".
std::string try_temporary_archive(files::FileSystem& fs, const std::string& archivePath,
                                  const std::string& dataDir);

// An entry of the directory in slot order, as the unpacking will write it.
struct PlannedEntry {
  std::string name;
  std::int64_t length = 0;
  bool first_of_name = true;  // later slots of a name reuse the first one's file
  // The size of the file of its name already there (first slot only), which
  // the rebuild takes and the unpacking keeps; nullopt when there is none.
  std::optional<std::int64_t> present_size;
};

// Fails with "Disk full" when the working folder cannot take the entries that
// are not there yet (and the saved header), or the archive's folder the new
// archive; `same_folder`: the two are one folder, which must take both.
// Where the system cannot tell the free space, it lets the run go on. The
// error carries the folder and both sums, and is marked a damaged archive
// when the entries ask for more bytes than the archive (`archive_size`) has.
void check_room(files::FileSystem& fs, const std::vector<PlannedEntry>& entries, std::int64_t header_bytes,
                const std::string& dataDir, const std::string& archivePath, bool same_folder,
                std::int64_t archive_size);

}  // namespace starcz
