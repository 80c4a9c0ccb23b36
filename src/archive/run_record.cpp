// The run record: a first line naming the format, then "+ name" for each
// entry file the run is about to make, flushed before the first is named,
// and "size modified id name" as each one gets its name. After a power cut
// the lines not flushed may come back cut short or zero-filled: the record
// ends there. A file whose data the cut lost or cut short is still the same
// file, not written since; one written since is someone else's.
#include "archive/run_record.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

#include "archive/entry_name.h"
#include "archive/names.h"
#include "archive/slots.h"
#include "text/ascii.h"

namespace starcz {
namespace {

constexpr const char* kFormat = "star-cz run record 2\n";
constexpr const char* kFormatOne = "star-cz run record 1\n";  // identities only

constexpr bool no_slot_name(const char* name) {
  return std::char_traits<char>::length(name) > kSlotSize;
}
static_assert(no_slot_name(RunRecord::kRecordName) && no_slot_name(RunRecord::kLockName) &&
              no_slot_name(RunRecord::kEntryInWork) && no_slot_name(RunRecord::kWorkFolder));
constexpr std::int64_t kMaxRecord = 1 << 20;  // far more than 1242 lines

template <typename T>
bool take_number(std::string_view& line, T& value) {
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
  if (error != std::errc() || end == line.data() + line.size() || *end != ' ') return false;
  line.remove_prefix(static_cast<std::size_t>(end - line.data()) + 1);
  return true;
}

// Each name the record lists, with the identity it was given, if any.
using Entries = std::vector<std::pair<std::string, std::optional<files::FileIdentity>>>;

bool starts_with(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// nullopt for anything but a well-formed record of entry names, up to where
// a power cut may have cut it: a last line without its end, or zero bytes.
std::optional<Entries> parse(const std::string& whole) {
  const std::string text = whole.substr(0, whole.find('\0'));
  const bool intents = starts_with(text, kFormat);
  if (!intents && !starts_with(text, kFormatOne)) return std::nullopt;
  Entries entries;
  std::size_t at = std::char_traits<char>::length(kFormat);
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;  // a line cut short
    std::string_view line(text.data() + at, end - at);
    std::optional<files::FileIdentity> known;
    if (intents && line.substr(0, 2) == "+ ") {
      line.remove_prefix(2);
    } else {
      files::FileIdentity id;
      if (!take_number(line, id.size) || !take_number(line, id.modified) || !take_number(line, id.id)) {
        return std::nullopt;
      }
      known = id;
    }
    const std::string name(line);
    if (!is_entry_name(name)) return std::nullopt;  // never a path outside the folder
    entries.emplace_back(name, known);
    at = end + 1;
  }
  return entries;
}

std::optional<Entries> read_record(files::FileSystem& fs, const std::string& path) {
  if (!fs.file_exists(path)) return std::nullopt;
  std::string text;
  try {
    files::File old = fs.open_text(path);
    const std::int64_t size = old.size();
    if (size > kMaxRecord) return std::nullopt;
    text.resize(static_cast<std::size_t>(size));
    text.resize(old.read_some(text.data(), text.size()));
    old.close();
  } catch (const EInOutError&) {
    return std::nullopt;  // an unreadable record is no instruction
  }
  return parse(text);
}

}  // namespace

RunRecord::RunRecord(files::FileSystem& fs, std::string dataDir)
    : fs_(fs), dataDir_(std::move(dataDir)), work_folder_(dataDir_) {}

void RunRecord::begin() {
  if (lock_) return;
  lock_ = fs_.hold(dataDir_ + kLockName);
  remove_leftovers();
  record_ = fs_.create(dataDir_ + kRecordName);
  record_.write(kFormat, std::char_traits<char>::length(kFormat));
}

std::string RunRecord::in_work(const std::string& folder, int writer) const {
  std::string path = folder + kEntryInWork;
  if (writer > 0) path += '.' + std::to_string(writer);
  return path;
}

std::string RunRecord::entry_in_work(int writer) const {
  return in_work(work_folder_, writer);
}

void RunRecord::open_work_folder() {
  if (!fs_.new_names_read_the_folder()) return;
  const std::string folder = dataDir_ + kWorkFolder;
  try {
    fs_.create_folder(folder);
  } catch (const EInOutError&) {
    return;  // the entries are made beside the others, which is only slower
  }
  work_folder_ = folder + fs_.separator();
}

void RunRecord::close_work_folder() {
  if (work_folder_ == dataDir_) return;
  work_folder_ = dataDir_;
  fs_.remove_folder(dataDir_ + kWorkFolder);
}

void RunRecord::remove_leftovers() {
  for (int writer = 0; writer < kScratchNames; ++writer) fs_.delete_file(in_work(dataDir_, writer));
  if (fs_.folder_exists(dataDir_ + kWorkFolder)) {
    const std::string work_folder = dataDir_ + kWorkFolder + fs_.separator();
    for (int writer = 0; writer < kScratchNames; ++writer) fs_.delete_file(in_work(work_folder, writer));
    fs_.remove_folder(dataDir_ + kWorkFolder);
  }
  const std::optional<Entries> entries = read_record(fs_, dataDir_ + kRecordName);
  if (!entries) return;
  // The identity a name got last: a name listed as about to be made and then
  // as named is known; one that never got its identity line (killed, or cut
  // off by a power cut, in between) was that run's all the same.
  std::map<std::string, std::optional<files::FileIdentity>> last;
  for (const auto& [name, id] : *entries) {
    auto& slot = last[name];
    if (id) slot = id;
  }
  for (const auto& [name, id] : last) {
    const std::string path = dataDir_ + name;
    if (!id) {
      fs_.delete_file(path);
    } else if (!delete_if_not_written_since(path, *id) && fs_.file_exists(path)) {
      doubtful_.insert(text::ascii_lower(name));
    }
  }
}

// The same file, and what a cut may have left of it at most: no newer, no larger.
bool RunRecord::delete_if_not_written_since(const std::string& path, const files::FileIdentity& id) {
  try {
    const files::FileIdentity now = fs_.identity(path);
    if (now.id != id.id || now.modified > id.modified || now.size > id.size) return false;
  } catch (const EInOutError&) {
    return false;  // gone or unreadable: not ours to delete
  }
  return fs_.delete_file(path);
}

bool RunRecord::doubtful(const std::string& name) const {
  return doubtful_.count(text::ascii_lower(name)) != 0;
}

void RunRecord::will_create(const std::vector<std::string>& names) {
  std::string lines;
  for (const std::string& name : names) lines += "+ " + name + '\n';
  record_.write(lines.data(), lines.size());
  record_.flush();
}

std::vector<std::string> RunRecord::recorded_names(files::FileSystem& fs, const std::string& dataDir) {
  std::vector<std::string> names;
  if (const std::optional<Entries> entries = read_record(fs, dataDir + kRecordName)) {
    for (const auto& entry : *entries) {  // a name comes twice: about to be made, then named
      if (std::find(names.begin(), names.end(), entry.first) == names.end()) names.push_back(entry.first);
    }
  }
  return names;
}

void RunRecord::created(const std::string& name, const files::FileIdentity& id) {
  const std::string line = std::to_string(id.size) + ' ' + std::to_string(id.modified) + ' ' +
                           std::to_string(id.id) + ' ' + name + '\n';
  std::string path = dataDir_ + name;
  std::lock_guard<BriefMutex> lock(mutex_);
  record_.write(line.data(), line.size());
  created_.push_back(std::move(path));
}

void RunRecord::remove_created() {
  // Made by this run moments ago: deleted by name, which is quicker than the
  // identity check each leftover of an earlier run needs.
  fs_.delete_all(created_);
  created_.clear();
  fs_.delete_file(dataDir_ + kFirstByteFile);
  fs_.delete_file(dataDir_ + kHeaderFile);
  { files::File closing = std::move(record_); }  // closed before the delete, as Windows needs
  fs_.delete_file(dataDir_ + kRecordName);
}

}  // namespace starcz
