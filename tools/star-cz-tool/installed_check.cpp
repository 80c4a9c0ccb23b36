// Compares the entries a package replaces with its files, byte for byte.
#include "installed_check.h"

#include <algorithm>
#include <vector>

#include "archive/entry_bytes.h"
#include "archive/slots.h"
#include "tool_util.h"

namespace starcz::tool {
namespace {

// The entry's bytes as the unpacking reads them: zeros past the archive's end.
std::vector<std::uint8_t> entry_bytes(files::File& archive, const DirectoryEntry& e) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(e.length));
  read_entry_piece(archive, bytes.data(), bytes.size(), kDataStart + std::int64_t{e.offset});
  return bytes;
}

}  // namespace

bool archive_holds_files(files::FileSystem& fs, const std::string& archive_path, const ArchiveView& view,
                         const InstallPlan& plan, const std::string& data_dir) {
  files::File archive = fs.open_text(archive_path);
  bool compared = false;
  for (const Replacement& r : plan.replacements) {
    std::vector<std::uint8_t> file;
    bool read = false;
    for (const int k : r.slots) {
      const DirectoryEntry& e = view.slots[static_cast<std::size_t>(k)].entry;
      if (e.placeholder) continue;
      if (e.length != r.size) return false;
      if (!read) {
        file = read_whole_file(fs, data_dir + r.file);
        read = true;
      }
      if (entry_bytes(archive, e) != file) return false;
      compared = true;
    }
  }
  return compared;
}

}  // namespace starcz::tool
