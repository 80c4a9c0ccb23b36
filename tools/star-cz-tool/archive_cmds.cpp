// archive list and archive extract: the game archive's directory as a table
// or JSON, and its entries as files, the way the unpacking lays them out.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "archive/slots.h"
#include "archive_view.h"
#include "commands.h"
#include "files/files.h"
#include "tool_util.h"

namespace starcz::tool {
namespace {

constexpr std::size_t kCopyPiece = 100000;

std::string note_of(const SlotView& s) {
  if (s.entry.placeholder) return "";
  if (s.bad_name) return bad_name_reason(s.entry.name);
  std::string note;
  if (s.first_slot >= 0) note = "same name as slot " + std::to_string(s.first_slot) + ": not extracted again";
  if (s.past_end) note += std::string(note.empty() ? "" : "; ") + "runs past the archive's end (zeros)";
  return note;
}

std::string table(const ArchiveView& view) {
  std::vector<std::vector<std::string>> rows = {{"SLOT", "NAME", "KIND", "OFFSET", "LENGTH", "NOTE"}};
  std::int64_t data = 0;
  for (const SlotView& s : view.slots) {
    const DirectoryEntry& e = s.entry;
    rows.push_back({std::to_string(e.slot), printable(e.name), e.placeholder ? "placeholder" : "entry",
                    std::to_string(e.offset), e.placeholder ? "-" : std::to_string(e.length), note_of(s)});
    data += e.length;
  }
  std::string out = format_table(rows, {true, false, false, true, true, false});
  char buf[200];
  std::snprintf(buf, sizeof buf, "%zu slots: %zu entries, %zu placeholders; archive %" PRId64 " bytes\n",
                view.slots.size(), view.entries, view.placeholders, view.archive_size);
  return out + buf;
}

std::string json(const ArchiveView& view) {
  std::string out = "{\n  \"archive_size\": " + std::to_string(view.archive_size) +
                    ",\n  \"entries\": " + std::to_string(view.entries) +
                    ",\n  \"placeholders\": " + std::to_string(view.placeholders) + ",\n  \"slots\": [\n";
  for (const SlotView& s : view.slots) {
    const DirectoryEntry& e = s.entry;
    out += "    {\"slot\": " + std::to_string(e.slot) + ", \"name\": " + json_string(e.name) +
           ", \"kind\": \"" + (e.placeholder ? "placeholder" : "entry") +
           "\", \"offset\": " + std::to_string(e.offset) + ", \"length\": " + std::to_string(e.length);
    if (s.first_slot >= 0) out += ", \"same_name_as\": " + std::to_string(s.first_slot);
    if (s.bad_name) out += ", \"error\": " + json_string(bad_name_reason(e.name));
    if (s.past_end) out += ", \"past_end\": true";
    out += std::string("}") + (e.slot + 1 < static_cast<int>(view.slots.size()) ? "," : "") + "\n";
  }
  return out + "  ]\n}\n";
}

// The entry's bytes as the unpacking copies them: what lies past the
// archive's end comes out as zeros.
void copy_entry(files::File& archive, files::File& target, std::int64_t start, std::int64_t length,
                std::vector<std::uint8_t>& buffer) {
  archive.seek(start);
  while (length > 0) {
    const std::size_t piece = static_cast<std::size_t>(std::min<std::int64_t>(length, kCopyPiece));
    std::size_t got = 0;
    while (got < piece) {
      const std::size_t n = archive.read_some(buffer.data() + got, piece - got);
      if (n == 0) break;
      got += n;
    }
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(got),
              buffer.begin() + static_cast<std::ptrdiff_t>(piece), 0);
    target.write(buffer.data(), piece);
    length -= static_cast<std::int64_t>(piece);
  }
}

}  // namespace

int run_archive_list(const std::string& archive, bool as_json) {
  const ArchiveView view = about(archive, [&] { return read_archive_view(archive); });
  write_out(stdout, as_json ? json(view) : table(view));
  return 0;
}

int run_archive_extract(const std::string& archive_path, const std::string& dir_in) {
  const std::string dir = as_folder(dir_in);
  const ArchiveView view = about(archive_path, [&] { return read_archive_view(archive_path); });
  about(dir_in, [&] { return files::native().list_plain_files(dir); });  // the folder must be there

  files::File archive = about(archive_path, [&] { return files::native().open_text(archive_path); });
  std::vector<std::uint8_t> buffer(kCopyPiece);
  std::size_t extracted = 0, again = 0, kept = 0, failed = 0;
  for (const SlotView& s : view.slots) {
    const DirectoryEntry& e = s.entry;
    if (e.placeholder) continue;
    if (s.bad_name) {
      std::printf("slot %d %s: not extracted: %s\n", e.slot, printable(e.name).c_str(),
                  bad_name_reason(e.name).c_str());
      ++failed;
      continue;
    }
    const std::string path = dir + e.name;
    if (files::native().file_exists(path)) {
      // The unpacking keeps a file that is there: an earlier slot's, or one already in the folder.
      if (s.first_slot >= 0) {
        ++again;
      } else {
        std::printf("slot %d %s: kept the file already in the folder\n", e.slot, printable(e.name).c_str());
        ++kept;
      }
      continue;
    }
    about(path, [&] {
      files::File target = files::native().create(path);
      copy_entry(archive, target, kDataStart + std::int64_t{e.offset}, e.length, buffer);
      target.close();
    });
    ++extracted;
  }
  archive.close();
  std::printf(
      "%zu files extracted, %zu names already extracted from an earlier slot, %zu files kept, "
      "%zu placeholders skipped, %zu slots failed\n",
      extracted, again, kept, view.placeholders, failed);
  return failed == 0 ? 0 : 1;
}

}  // namespace starcz::tool
