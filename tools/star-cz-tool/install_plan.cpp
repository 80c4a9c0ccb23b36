// The install plan: models the working folder through the unpacking and the
// rebuild from the archive's directory and the package's data/ files.
#include "install_plan.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "archive/entry_name.h"
#include "archive/names.h"
#include "archive/slots.h"
#include "tool_util.h"

namespace starcz::tool {
namespace {

constexpr std::int64_t kStarCzeSize = kDataStart;

// The working folder DataDir as the install fills it.
class WorkFolder {
 public:
  struct File {
    std::int64_t size;
    int shipped;  // index into the package's data files, or -1
  };

  // Exact first, then the first case-insensitive match in byte order.
  const std::string* resolve(const std::string& name) const {
    const auto exact = files_.find(name);
    if (exact != files_.end()) return &exact->first;
    const std::string lower = ascii_lower(name);
    for (const auto& [n, f] : files_) {
      if (ascii_lower(n) == lower) return &n;
    }
    return nullptr;
  }
  // A file already on the disk, under its own name.
  void add(const std::string& name, File file) { files_[name] = file; }
  // A created file takes the name of a case variant already there.
  void put(const std::string& name, File file) {
    const std::string* existing = resolve(name);
    files_[existing ? *existing : name] = file;
  }
  const File& at(const std::string& name) const { return files_.at(name); }

 private:
  std::map<std::string, File> files_;
};

std::optional<std::size_t> replacement_of(std::vector<Replacement>& list, const std::string& file) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].file == file) return i;
  }
  return std::nullopt;
}

// The entry name a misspelt file most likely means. Never a name the
// package ships already (taking it would overwrite that translation), never
// for a name no entry can have, and only a near one: a far one is no
// spelling mistake, and renaming a file to it would replace a game file.
// shipped: the package's names, folded.
Unmatched closest_entry(const ArchiveView& view, const std::string& file,
                        const std::set<std::string>& shipped) {
  Unmatched u{file, "", 0};
  if (!is_entry_name(file)) return u;
  const std::size_t near = std::max<std::size_t>(1, file.size() / 4);
  bool found = false;
  for (const SlotView& s : view.slots) {
    if (s.entry.name.empty() || s.bad_name()) continue;
    const std::size_t d = edit_distance_ci(file, s.entry.name);
    if (d <= near && (!found || d < u.distance) && shipped.count(ascii_lower(s.entry.name)) == 0) {
      u.closest = s.entry.name;
      u.distance = d;
      found = true;
    }
  }
  return u;
}

}  // namespace

std::int64_t InstallPlan::archive_size() const {
  // With no entry data nothing is written past the directory.
  return entry_bytes == 0 ? kDataStart - 1 : kDataStart + entry_bytes;
}

std::string slot_list(const std::vector<int>& slots) {
  std::string out;
  for (std::size_t i = 0; i < slots.size();) {
    std::size_t j = i;
    while (j + 1 < slots.size() && slots[j + 1] == slots[j] + 1) ++j;
    if (!out.empty()) out += ", ";
    out += std::to_string(slots[i]);
    if (j > i) out += (j == i + 1 ? ", " : "-") + std::to_string(slots[j]);
    i = j + 1;
  }
  return out;
}

InstallPlan plan_install(const ArchiveView& view, const std::vector<DataFile>& data_files) {
  InstallPlan plan;
  WorkFolder folder;
  for (std::size_t i = 0; i < data_files.size(); ++i) {
    folder.add(data_files[i].name, {data_files[i].size, static_cast<int>(i)});
  }
  // The unpacking writes its two working files first.
  folder.put(kFirstByteFile, {1, -1});
  folder.put(kHeaderFile, {kStarCzeSize, -1});

  for (const SlotView& s : view.slots) {
    if (s.entry.placeholder) continue;
    if (s.bad_name()) {
      plan.bad_slots.push_back(s.entry.slot);
      continue;
    }
    if (!folder.resolve(s.entry.name)) folder.put(s.entry.name, {s.entry.length, -1});
  }

  // The rebuild: every slot, placeholders included, by its name.
  std::vector<bool> used(data_files.size(), false);
  std::int64_t total = 0;
  for (const SlotView& s : view.slots) {
    const DirectoryEntry& e = s.entry;
    if (total > kMaxOffset && plan.too_large_at < 0) {
      plan.too_large_at = e.slot;
      plan.too_large_total = total;
    }
    if (e.slot == kSlotCount - 1) plan.last_offset = total;
    if (s.bad_name()) continue;
    const std::string* name = folder.resolve(e.name);
    if (!name) {
      bool listed = false;
      for (MissingFile& m : plan.missing) {
        if (m.name == e.name) {
          m.slots.push_back(e.slot);
          listed = true;
        }
      }
      if (!listed) plan.missing.push_back({e.name, {e.slot}});
      continue;
    }
    const WorkFolder::File& f = folder.at(*name);
    total += f.size;
    if (f.shipped < 0) continue;
    used[static_cast<std::size_t>(f.shipped)] = true;
    const std::optional<std::size_t> at = replacement_of(plan.replacements, *name);
    Replacement& r = at ? plan.replacements[*at] : plan.replacements.emplace_back();
    if (!at) {
      r.file = *name;
      r.size = f.size;
    }
    r.slots.push_back(e.slot);
    if (e.placeholder) {
      ++r.placeholder_slots;
    } else if (r.old_length < 0) {
      r.old_length = e.length;
    }
  }
  plan.entry_bytes = total;
  std::sort(plan.replacements.begin(), plan.replacements.end(),
            [](const Replacement& a, const Replacement& b) { return a.file < b.file; });

  std::set<std::string> shipped;
  for (const DataFile& f : data_files) shipped.insert(ascii_lower(f.name));
  for (std::size_t i = 0; i < data_files.size(); ++i) {
    if (!used[i]) plan.unmatched.push_back(closest_entry(view, data_files[i].name, shipped));
  }
  return plan;
}

}  // namespace starcz::tool
