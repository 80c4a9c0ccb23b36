// The run record: a first line naming the format; one line "new NAME" per
// entry file the run is about to make, flushed to the disk before the first
// of them has a name; then one line per entry file made, "size modified id
// name", written as each is named and never flushed. After a power cut the
// lines not flushed may come back cut short or zero-filled: the record ends
// there. A file whose data a cut lost or cut short is still the same file,
// not written since; a file written since is the player's.
#include "archive/run_record.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>

#include "archive/entry_name.h"
#include "archive/slots.h"

namespace starcz {
namespace {

constexpr const char* kFormat = "star-cz run record 2\n";
// Written before names were listed: entry lines only.
constexpr const char* kFormatOne = "star-cz run record 1\n";
constexpr const char* kNew = "new ";

constexpr bool no_slot_name(const char* name) {
  return std::char_traits<char>::length(name) > kSlotSize;
}
static_assert(no_slot_name(RunRecord::kRecordName) && no_slot_name(RunRecord::kLockName) &&
              no_slot_name(RunRecord::kEntryInWork));
constexpr std::int64_t kMaxRecord = 1 << 20;  // far more than 1242 lines

template <typename T>
bool take_number(std::string_view& line, T& value) {
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
  if (error != std::errc() || end == line.data() + line.size() || *end != ' ') return false;
  line.remove_prefix(static_cast<std::size_t>(end - line.data()) + 1);
  return true;
}

using Entries = std::vector<std::pair<std::string, files::FileIdentity>>;

struct Leftovers {
  std::vector<std::string> to_make;  // named before they were made
  Entries made;
};

// nullopt for anything but a well-formed record of entry names, up to where
// a cut may have cut it: a last line without its end, or bytes of zero.
std::optional<Leftovers> parse(const std::string& text) {
  const bool one = text.starts_with(kFormatOne);
  if (!one && !text.starts_with(kFormat)) return std::nullopt;
  Leftovers found;
  const std::string_view kept = std::string_view(text).substr(0, text.find('\0'));
  for (std::size_t at = std::char_traits<char>::length(kFormat); at < kept.size();) {
    const std::size_t end = kept.find('\n', at);
    if (end == std::string::npos) break;  // a line cut short
    std::string_view line = kept.substr(at, end - at);
    at = end + 1;
    if (!one && line.starts_with(kNew)) {
      const std::string name(line.substr(std::char_traits<char>::length(kNew)));
      if (!is_entry_name(name)) return std::nullopt;  // never a path outside the folder
      found.to_make.push_back(name);
      continue;
    }
    files::FileIdentity id;
    if (!take_number(line, id.size) || !take_number(line, id.modified) || !take_number(line, id.id)) {
      return std::nullopt;
    }
    const std::string name(line);
    if (!is_entry_name(name)) return std::nullopt;
    found.made.emplace_back(name, id);
  }
  return found;
}

std::string folded(std::string name) {
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

}  // namespace

RunRecord::RunRecord(files::FileSystem& fs, std::string dataDir) : fs_(fs), dataDir_(std::move(dataDir)) {}

void RunRecord::begin() {
  if (lock_) return;
  lock_ = fs_.hold(dataDir_ + kLockName);
  remove_leftovers();
  record_ = fs_.create(dataDir_ + kRecordName);
  record_.write(kFormat, std::char_traits<char>::length(kFormat));
}

void RunRecord::remove_leftovers() {
  fs_.delete_file(entry_in_work());
  const std::string path = dataDir_ + kRecordName;
  if (!fs_.file_exists(path)) return;
  std::string text;
  try {
    files::File old = fs_.open_text(path);
    const std::int64_t size = old.size();
    if (size > kMaxRecord) return;
    text.resize(static_cast<std::size_t>(size));
    text.resize(old.read_some(text.data(), text.size()));
    old.close();
  } catch (const EInOutError&) {
    return;  // an unreadable record is no instruction
  }
  const std::optional<Leftovers> found = parse(text);
  if (!found) return;
  std::set<std::string> made;
  for (const auto& [name, recorded] : found->made) {
    made.insert(folded(name));
    const std::string file = dataDir_ + name;
    files::FileIdentity now;
    try {
      now = fs_.identity(file);
    } catch (const EInOutError&) {
      continue;  // gone or unreadable: not ours to delete
    }
    // The same file, not written since: what a cut left of it, at most.
    if (now.id == recorded.id && now.modified <= recorded.modified && now.size <= recorded.size) {
      fs_.delete_file(file);
    }
  }
  // Named but never recorded as made: a cut lost the line, or the run never
  // got there. Never a shipped translation: those were there before.
  for (const std::string& name : found->to_make) {
    if (made.count(folded(name)) == 0) fs_.delete_file(dataDir_ + name);
  }
}

void RunRecord::about_to_make(const std::vector<std::string>& names) {
  std::string lines;
  for (const std::string& name : names) lines += kNew + name + '\n';
  record_.write(lines.data(), lines.size());
  // On the disk before the first of them has a name: after a power cut, what
  // the run made is told from what was there.
  record_.flush();
}

void RunRecord::created(const std::string& name, const files::FileIdentity& id) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string line = std::to_string(id.size) + ' ' + std::to_string(id.modified) + ' ' +
                           std::to_string(id.id) + ' ' + name + '\n';
  record_.write(line.data(), line.size());
  created_.push_back(dataDir_ + name);
}

void RunRecord::remove_created() {
  // Made by this run moments ago: deleted by name, which is quicker than the
  // identity check each leftover of an earlier run needs.
  fs_.delete_all(created_);
  created_.clear();
  fs_.delete_file(dataDir_ + "AA.tmp");
  fs_.delete_file(dataDir_ + "star.cze");
  { files::File closing = std::move(record_); }  // closed before the delete, as Windows needs
  fs_.delete_file(dataDir_ + kRecordName);
}

}  // namespace starcz
