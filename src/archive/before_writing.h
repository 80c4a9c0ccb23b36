// What a run makes sure of once the archive's directory is read and before
// it writes anything, so that it stops with the error it would meet later
// having changed nothing: the temporary archive can be made, and the disk
// has room for the new archive.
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

// An entry of the directory in slot order, as the rebuild will pack it.
struct PlannedEntry {
  std::string name;
  std::int64_t length = 0;
  bool first_of_name = true;  // later slots of a name reuse the first one's bytes
  // The size of the shipped file of its name (first slot only), which the
  // rebuild takes instead; nullopt when there is none.
  std::optional<std::int64_t> present_size;
};

// Fails with "Disk full" when the archive's folder cannot take the new
// archive. Where the system cannot tell the free space, it lets the run go
// on. The error carries the folder and both sums, and is marked a damaged
// archive when the entries ask for more bytes than the archive
// (`archive_size`) has.
void check_room(files::FileSystem& fs, const std::vector<PlannedEntry>& entries,
                const std::string& archivePath, std::int64_t archive_size);

}  // namespace starcz
