#include "archive/working_folder.h"

#include "text/ascii.h"

namespace starcz {

void WorkingFolder::add_entry(const std::string& name, Range range) {
  entries_.emplace(text::ascii_lower(name), Entry{name, range});
}

const WorkingFolder::Range* WorkingFolder::find(const std::string& name) const {
  if (entries_.empty()) return nullptr;
  const auto it = entries_.find(text::ascii_lower(name));
  return it == entries_.end() ? nullptr : &it->second.range;
}

void WorkingFolder::clear() {
  header_.reset();
  std::unordered_map<std::string, Entry>().swap(entries_);
}

}  // namespace starcz
