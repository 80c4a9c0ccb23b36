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
      // Compared by the file's identity rather than by path text, so a link or another spelling of
      // the same folder is still recognised.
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

void check_room(files::FileSystem& fs, const std::vector<PlannedEntry>& entries,
                const std::string& archivePath, std::int64_t archive_size) {
  std::int64_t archive = kDataStart;
  std::int64_t asked = kDataStart;  // what the directory says the archive holds
  std::unordered_map<std::string, std::int64_t> size_of;
  size_of.reserve(entries.size());
  for (const PlannedEntry& e : entries) {
    std::int64_t& size = size_of[text::ascii_lower(e.name)];
    if (e.first_of_name) {
      size = e.present_size.value_or(e.length);
      asked += e.length;
    }
    archive += size;
  }
  const std::string game_folder = files::folder_of(fs.follow_links(archivePath));
  const std::optional<std::int64_t> game_free = fs.free_space(game_folder);
  if (!game_free || archive <= *game_free) return;
  // The player is told which folder and by how much; a directory asking for
  // more than the file holds is a damaged archive, which no free space cures.
  EInOutError e(kDiskFull, game_folder);
  e.with_room({game_folder, archive, *game_free});
  if (asked > archive_size) e.as_damaged_archive();
  throw e;
}

}  // namespace starcz
