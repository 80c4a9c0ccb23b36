/*
 * Keeps two maps keyed by the ASCII-lowercased name, one of archive ranges and one of open files,
 * so lookups ignore ASCII case.
 */
#include "archive/working_folder.h"

#include <algorithm>

#include "files/open_files.h"
#include "text/ascii.h"

namespace starcz {

void WorkingFolder::add_entry(const std::string& name, Range range) {
  // emplace leaves an existing key alone, so of names differing only in case the first spelling
  // and range stay.
  entries_.emplace(text::ascii_lower(name), Entry{name, range});
}

const WorkingFolder::Range* WorkingFolder::find(const std::string& name) const {
  if (entries_.empty()) return nullptr;
  const auto it = entries_.find(text::ascii_lower(name));
  return it == entries_.end() ? nullptr : &it->second.range;
}

std::size_t WorkingFolder::kept_open_limit() {
  // An allowance of 256 gives 128; from 4096 on, the cap of 2048 holds.
  return std::min<std::size_t>(files::open_files_allowed() / 2, 2048);
}

void WorkingFolder::keep_open(const std::string& name, files::File file, std::int64_t size) {
  if (kept_.size() >= kept_limit_) {
    file.close();
    return;
  }
  kept_.emplace(text::ascii_lower(name), Kept{std::move(file), size});
}

WorkingFolder::Kept* WorkingFolder::kept_open(const std::string& name) {
  if (kept_.empty()) return nullptr;
  const auto it = kept_.find(text::ascii_lower(name));
  return it == kept_.end() ? nullptr : &it->second;
}

void WorkingFolder::close_kept() {
  // Swapping with an empty temporary also frees the bucket array, which clear() may keep.
  std::unordered_map<std::string, Kept>().swap(kept_);
}

void WorkingFolder::clear() {
  close_kept();
  header_.reset();
  std::unordered_map<std::string, Entry>().swap(entries_);
}

}  // namespace starcz
