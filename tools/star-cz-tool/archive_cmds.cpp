// archive list and archive extract: the game archive's directory as a table
// or JSON, and its entries as files, the way the unpacking lays them out.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "archive/entry_bytes.h"
#include "archive/slots.h"
#include "archive_view.h"
#include "commands.h"
#include "files/errors.h"
#include "files/files.h"
#include "text/ascii.h"
#include "tool_util.h"

namespace starcz::tool {
namespace {

// Longer than a slot's 20 name bytes, so that no entry can be named so.
constexpr const char* kExtractInWork = ".star-cz-extract-entry-in-work";

std::string note_of(const SlotView& s) {
  if (s.entry.placeholder) return "";
  if (s.bad_name()) return stop_note(s);
  std::string note;
  if (s.first_slot >= 0) note = "same name as slot " + std::to_string(s.first_slot) + ": not extracted again";
  if (s.past_end) note += std::string(note.empty() ? "" : "; ") + "runs past the archive's end (zeros)";
  return note;
}

std::string table(const ArchiveView& view) {
  std::vector<std::vector<std::string>> rows = {{"SLOT", "NAME", "KIND", "OFFSET", "LENGTH", "NOTE"}};
  for (const SlotView& s : view.slots) {
    const DirectoryEntry& e = s.entry;
    rows.push_back({std::to_string(e.slot), printable(e.name), e.placeholder ? "placeholder" : "entry",
                    std::to_string(e.offset), e.placeholder ? "-" : std::to_string(e.length), note_of(s)});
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
    if (s.bad_name()) out += ", \"error\": " + json_string(stop_note(s));
    if (s.past_end) out += ", \"past_end\": true";
    out += std::string("}") + (e.slot + 1 < static_cast<int>(view.slots.size()) ? "," : "") + "\n";
  }
  return out + "  ]\n}\n";
}

// The folder extracted into: made when it is missing and the folder above
// it is there.
void make_output_folder(files::FileSystem& fs, const std::string& dir, Printed& printed) {
  if (fs.folder_exists(dir)) return;
  if (fs.file_exists(dir)) throw ToolError(dir + ": this is a file, not a folder; nothing extracted");
  try {
    fs.create_folder(dir);
  } catch (const EInOutError& e) {
    throw ToolError(dir + ": the folder is missing and cannot be made (" + e.what() +
                    "): make it first; nothing extracted");
  }
  printed.out += "made the folder " + dir + "\n";
}

}  // namespace

int run_archive_list(files::FileSystem& fs, const std::string& archive, bool as_json, Printed& printed) {
  const ArchiveView view = about(archive, [&] { return read_archive_view(fs, archive); });
  printed.out += as_json ? json(view) : table(view);
  return 0;
}

int run_archive_extract(files::FileSystem& fs, const std::string& archive_path, const std::string& dir_in,
                        Printed& printed) {
  const std::string dir = as_folder(fs, dir_in);
  const ArchiveView view = about(archive_path, [&] { return read_archive_view(fs, archive_path); });
  if (const std::string why = not_an_archive(view); !why.empty()) {
    throw ToolError(archive_path + ": not an archive of the game: " + why + "; nothing extracted");
  }
  make_output_folder(fs, dir_in, printed);

  files::File archive = about(archive_path, [&] { return fs.open_text(archive_path); });
  // The folder's files are listed once, not looked up for every entry; names
  // are matched without regard to case, as the installer matches them.
  std::unordered_set<std::string> present;
  about(dir_in, [&] {
    for (const std::string& name : fs.list_plain_files(dir)) present.insert(text::ascii_lower(name));
    for (const std::string& name : fs.list_linked_files(dir)) present.insert(text::ascii_lower(name));
  });
  std::vector<std::uint8_t> buffer(kEntryPiece);
  std::size_t extracted = 0, again = 0, kept = 0, failed = 0;
  for (const SlotView& s : view.slots) {
    const DirectoryEntry& e = s.entry;
    if (e.placeholder) continue;
    if (s.bad_name()) {
      printed.out += "slot " + std::to_string(e.slot) + " " + printable(e.name) +
                     ": not extracted: " + stop_note(s) + "\n";
      ++failed;
      continue;
    }
    const std::string path = dir + e.name;
    if (!present.insert(text::ascii_lower(e.name)).second) {
      // The unpacking keeps a file that is there: an earlier slot's, or one already in the folder.
      if (s.first_slot >= 0) {
        ++again;
      } else {
        printed.out += "slot " + std::to_string(e.slot) + " " + printable(e.name) +
                       ": kept the file already in the folder\n";
        ++kept;
      }
      continue;
    }
    about(path, [&] {
      // Under a hidden name until it is whole: a run stopped half-way leaves
      // no entry cut short under its real name.
      const std::string in_work = dir + kExtractInWork;
      files::File target = fs.create_held(in_work);
      try {
        copy_entry(archive, target, kDataStart + std::int64_t{e.offset}, e.length, buffer);
      } catch (...) {
        { files::File closing = std::move(target); }  // closed before the delete, as Windows needs
        fs.delete_file(in_work);
        throw;
      }
      // Named while still open: until the close an interrupt removes the hidden
      // file, so there is no moment in which Ctrl+C would leave it behind.
      if (!fs.rename_new(in_work, path)) {
        { files::File closing = std::move(target); }
        fs.delete_file(in_work);
        throw ToolError(path + ": a file of this name appeared meanwhile: kept it, and stopped");
      }
      try {
        target.close();
      } catch (...) {
        fs.delete_file(path);  // no entry that may be cut short under its name
        throw;
      }
    });
    ++extracted;
  }
  archive.close();
  char buf[300];
  std::snprintf(buf, sizeof buf,
                "%zu files extracted, %zu names already extracted from an earlier slot, %zu files kept, "
                "%zu placeholders skipped, %zu slots failed\n",
                extracted, again, kept, view.placeholders, failed);
  printed.out += buf;
  return failed == 0 ? 0 : 1;
}

}  // namespace starcz::tool
