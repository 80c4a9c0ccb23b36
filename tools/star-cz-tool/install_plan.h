// The install plan: which shipped file of data/ stands in for which slot
// when the installer unpacks and rebuilds the archive, which files match
// none, what the rebuild would miss, and the 24-bit offset limit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive_view.h"

namespace starcz::tool {

struct DataFile {
  std::string name;
  std::int64_t size = 0;
};

// A shipped file and the slots whose rebuilt entry it becomes.
struct Replacement {
  std::string file;
  std::int64_t size = 0;
  std::vector<int> slots;
  std::size_t placeholder_slots = 0;
  std::int64_t old_length = -1;  // of the first entry slot it replaces; -1 when it replaces only placeholders
};

struct Unmatched {
  std::string file;
  std::string closest;  // a near entry name the package does not ship; empty when there is none
  std::size_t distance = 0;
};

// A name the rebuild would not find in the working folder.
struct MissingFile {
  std::string name;
  std::vector<int> slots;
};

struct InstallPlan {
  std::vector<Replacement> replacements;  // in the order of the shipped files
  std::vector<Unmatched> unmatched;
  std::vector<int> bad_slots;  // names that stop the unpacking
  std::vector<MissingFile> missing;
  std::int64_t entry_bytes = 0;      // the rebuilt data region
  std::int64_t last_offset = 0;      // the offset the last slot gets
  int too_large_at = -1;             // first slot whose offset would not fit, or -1
  std::int64_t too_large_total = 0;  // the entry bytes before that slot
  std::int64_t archive_size() const;
};

// The working folder through unpacking and rebuilding, with names resolved
// as the file layer resolves them: exact first, then without regard to ASCII
// case, the first match in byte order.
InstallPlan plan_install(const ArchiveView& view, const std::vector<DataFile>& data_files);

// "3", "3, 7", "10-14, 20"
std::string slot_list(const std::vector<int>& slots);

}  // namespace starcz::tool
