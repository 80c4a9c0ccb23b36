// The game archive's directory as an install sees it, with what each slot
// means for the unpacking: kept duplicates, names that stop the install,
// entries that run past the archive's end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/directory.h"

namespace starcz::tool {

struct SlotView {
  DirectoryEntry entry;
  int first_slot = -1;    // an earlier entry slot of the same name (case-insensitive), or -1
  bool bad_name = false;  // empty, or holds "\", "/" or ":": the unpacking stops here
  bool past_end = false;  // the entry's bytes run past the archive's end (read as zeros)
};

struct ArchiveView {
  std::int64_t archive_size = 0;
  std::vector<SlotView> slots;
  std::size_t entries = 0;
  std::size_t placeholders = 0;
};

// Reads the header once (read-only) and walks it; one walk per process holds
// the installer's FullOffsetSeen.
ArchiveView read_archive_view(const std::string& archive_path);

// What stops the unpacking at a slot, or an empty text.
std::string bad_name_reason(const std::string& name);

}  // namespace starcz::tool
