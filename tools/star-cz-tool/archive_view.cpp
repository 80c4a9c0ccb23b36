// Reads and annotates the game archive's directory for the tool's commands.
#include "archive_view.h"

#include <map>

#include "files/files.h"
#include "tool_util.h"

namespace starcz::tool {

std::string bad_name_reason(const std::string& name) {
  if (name.empty()) return "empty name: the install would stop here with an I/O error";
  if (name.find_first_of("\\/:") != std::string::npos) {
    return "name holds \"\\\", \"/\" or \":\": the install would stop here with \"Invalid filename\"";
  }
  return "";
}

ArchiveView read_archive_view(const std::string& archive_path) {
  ArchiveView view;
  files::File archive = files::native().open_text(archive_path);
  view.archive_size = archive.size();
  const std::vector<std::uint8_t> header = read_directory_header(archive);
  archive.close();

  std::map<std::string, int> first_of;  // lower-cased name -> first entry slot
  for (DirectoryEntry& e : walk_directory(header)) {
    SlotView s;
    s.entry = std::move(e);
    if (s.entry.placeholder) {
      ++view.placeholders;
    } else {
      ++view.entries;
      s.bad_name = !bad_name_reason(s.entry.name).empty();
      const auto [it, inserted] = first_of.emplace(ascii_lower(s.entry.name), s.entry.slot);
      if (!inserted) s.first_slot = it->second;
      s.past_end = s.entry.length > 0 &&
                   kDataStart + std::int64_t{s.entry.offset} + s.entry.length > view.archive_size;
    }
    view.slots.push_back(std::move(s));
  }
  return view;
}

}  // namespace starcz::tool
