#include "archive/before_writing.h"

#include <optional>
#include <unordered_map>

#include "archive/slots.h"
#include "files/errors.h"
#include "files/path_pieces.h"
#include "text/ascii.h"

namespace starcz {
std::string try_temporary_archive(files::FileSystem& fs, const std::string& archivePath,
                                  const std::string& dataDir) {
  files::File probe = fs.create_held(files::PendingFile::temp_path_for(fs, archivePath));
  const std::string& path = probe.path();
  const std::string name = path.substr(files::folder_of(path).size());
  bool same_folder = false;
  try {
    const files::FileIdentity made = fs.identity(path);
    try {
      same_folder = fs.identity(dataDir + name) == made;
    } catch (const EInOutError& e) {
      if (e.code() != kFileNotFound && e.code() != kInvalidFilename) throw;
    }
  } catch (...) {
    fs.delete_file(path);
    throw;
  }
  // Deleted while still held, as the rebuild's temporary file is.
  fs.delete_file(path);
  return same_folder ? name : std::string();
}

void check_room(files::FileSystem& fs, const std::vector<PlannedEntry>& entries, std::int64_t header_bytes,
                const std::string& dataDir, const std::string& archivePath, bool same_folder,
                std::int64_t archive_size) {
  std::int64_t unpacked = header_bytes;
  std::int64_t archive = kDataStart;
  std::int64_t asked = kDataStart;  // what the directory says the archive holds
  std::unordered_map<std::string, std::int64_t> size_of;
  size_of.reserve(entries.size());
  for (const PlannedEntry& e : entries) {
    std::int64_t& size = size_of[text::ascii_lower(e.name)];
    if (e.first_of_name) {
      size = e.present_size.value_or(e.length);
      if (!e.present_size) unpacked += e.length;
      asked += e.length;
    }
    archive += size;
  }
  // The player is told which folder and by how much; a directory asking for
  // more than the file holds is a damaged archive, which no free space cures.
  const auto full = [&](const std::string& folder, std::int64_t needed, std::int64_t free) {
    EInOutError e(kDiskFull, folder);
    e.with_room({folder, needed, free});
    if (asked > archive_size) e.as_damaged_archive();
    return e;
  };
  // In the order the run would meet them: the unpacking, then the rebuild.
  const std::optional<std::int64_t> work_free = fs.free_space(dataDir);
  if (work_free && unpacked > *work_free) throw full(dataDir, unpacked, *work_free);
  if (same_folder) {
    if (work_free && unpacked + archive > *work_free) throw full(dataDir, unpacked + archive, *work_free);
    return;
  }
  const std::string game_folder = files::folder_of(fs.follow_links(archivePath));
  const std::optional<std::int64_t> game_free = fs.free_space(game_folder);
  if (game_free && archive > *game_free) throw full(game_folder, archive, *game_free);
}

}  // namespace starcz
