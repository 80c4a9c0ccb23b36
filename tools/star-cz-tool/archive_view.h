// The game archive's directory as an install sees it, with what each slot
// means for the unpacking: kept duplicates, names that stop the install,
// entries that run past the archive's end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/directory.h"
#include "files/files.h"

namespace starcz::tool {

struct SlotView {
  DirectoryEntry entry;
  int first_slot = -1;                 // an earlier entry slot of the same name (case-insensitive), or -1
  const char* name_problem = nullptr;  // the shared name rule refuses the entry: the unpacking stops here
  bool past_end = false;               // the entry's bytes run past the archive's end (read as zeros)
  bool bad_name() const { return name_problem != nullptr; }
};

struct ArchiveView {
  std::int64_t archive_size = 0;
  std::vector<SlotView> slots;
  std::size_t entries = 0;
  std::size_t placeholders = 0;
  std::size_t bad_names = 0;
};

// Reads the header once (read-only) and walks it; one walk per process holds
// the installer's FullOffsetSeen.
ArchiveView read_archive_view(files::FileSystem& fs, const std::string& archive_path);

// What the install does at a slot the name rule refuses.
std::string stop_note(const SlotView& slot);

// Why the file cannot be an archive of the game (shorter than its directory,
// or more than a tenth of the slots named against the rule), or "".
std::string not_an_archive(const ArchiveView& view);

}  // namespace starcz::tool
