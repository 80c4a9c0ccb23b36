// Reads and annotates the game archive's directory for the tool's commands.
#include "archive_view.h"

#include <map>

#include "archive/entry_name.h"
#include "tool_util.h"

namespace starcz::tool {

std::string stop_note(const SlotView& slot) {
  if (!slot.bad_name()) return "";
  return std::string(slot.name_problem) + ": the install would stop here with \"Invalid filename\"";
}

std::string not_an_archive(const ArchiveView& view) {
  // An archive whose entries are all empty ends with the directory.
  if (view.archive_size < kDataStart - 1) {
    return std::to_string(view.archive_size) +
           " bytes is shorter than the directory of the game's archive (" + std::to_string(kDataStart - 1) +
           " bytes)";
  }
  // Multiplying instead of dividing keeps the test exact in integers: with 105 slots, 10 bad names
  // would pass (100) and 11 would not (110).
  if (view.bad_names * 10 > static_cast<std::size_t>(kSlotCount)) {
    return std::to_string(view.bad_names) + " of its " + std::to_string(kSlotCount) +
           " slots hold names the installer refuses (more than a tenth)";
  }
  return "";
}

ArchiveView read_archive_view(files::FileSystem& fs, const std::string& archive_path) {
  ArchiveView view;
  files::File archive = fs.open_text(archive_path);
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
      s.name_problem = entry_name_problem(s.entry.name);
      if (s.bad_name()) ++view.bad_names;
      // emplace leaves a value already there alone, so a repeated name gets the slot of its first
      // use, not of the one before it: with A.TXT in slot 3 and a.txt in slots 7 and 9, both later
      // slots get first_slot 3. Refused names enter the map too.
      const auto [it, inserted] = first_of.emplace(ascii_lower(s.entry.name), s.entry.slot);
      if (!inserted) s.first_slot = it->second;
      // An empty entry is not flagged, whatever its offset, and one that ends exactly at
      // archive_size still fits. The cast makes the sum in 64 bits.
      s.past_end = s.entry.length > 0 &&
                   kDataStart + std::int64_t{s.entry.offset} + s.entry.length > view.archive_size;
    }
    view.slots.push_back(std::move(s));
  }
  return view;
}

}  // namespace starcz::tool
