// The simulated disk (see power_cut_files.h).
#include "test_layers/power_cut_files.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "text/ascii.h"

namespace starcz::test {
namespace {

// Unit in which survivor cuts and tears file data. A length that is no multiple of it ends in a
// partial block, which is kept or lost as a block too.
constexpr std::size_t kBlock = 4096;

// Spelling used for every key in durable_ and in the recorded name changes. A key stored unfolded
// would miss its entry when the same file is later reached in another case.
std::string folded(const std::string& path) {
  return text::ascii_lower(path);
}

// "/data/star.dat" gives "/data"; "/star.dat" gives "/" rather than the empty string, so that the
// root has one spelling as a folder key.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole string comes
// back.
std::string name_of(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}

// Every folder and file below a folder of the live disk, by folded path.
void walk(files::MemoryFileSystem& fs, const std::string& folder, std::vector<std::string>& folders) {
  // Only folders are collected, each ahead of the folders inside it; the constructor takes the
  // files from all_files instead.
  for (const files::Subfolder& sub : fs.list_subfolders(folder)) {
    const std::string path = (folder == "/" ? "/" : folder + "/") + sub.name;
    folders.push_back(path);
    walk(fs, path, folders);
  }
}

}  // namespace

// Passes everything on; a flush makes the data durable, and what is written
// to a file without a name is kept beside the live disk.
class PowerCutHandle final : public files::FileHandle {
 public:
  // The number is fixed when the file is opened, so the handle still finds its data after the file
  // is renamed or deleted.
  PowerCutHandle(PowerCutFileSystem& fs, files::File inner, std::uint64_t id)
      : fs_(fs), inner_(std::move(inner)), id_(id) {}

  std::size_t read_some(void* buffer, std::size_t count) override { return inner_.read_some(buffer, count); }
  std::size_t read_at(void* buffer, std::size_t count, std::int64_t offset) override {
    return inner_.read_some_at(buffer, count, offset);
  }
  std::size_t write_some(const void* buffer, std::size_t count) override {
    // Asked before the write, which moves the position on. Only the bytes actually written are
    // passed to wrote_unlinked, since a write may come up short. A file that still has a name
    // needs no record here: current reads it from the live disk.
    const std::int64_t at = inner_.position();
    const std::size_t done = inner_.write_some(buffer, count);
    if (fs_.unlinked_.count(id_) != 0) fs_.wrote_unlinked(id_, at, buffer, done);
    return done;
  }
  std::int64_t seek(std::int64_t position) override {
    inner_.seek(position);
    return inner_.position();
  }
  std::int64_t size() override { return inner_.size(); }
  // Makes data and size durable but no name: a file just created and then flushed is still missing
  // after a cut that drops its pending name change.
  void flush() override {
    inner_.flush();
    fs_.flushed(id_);
  }
  // Records nothing as durable, so a cut may still lose these bytes.
  void start_writeback() override { inner_.start_writeback(); }
  void read_ahead() override { inner_.read_ahead(); }
  void close() override { inner_.close(); }

 private:
  PowerCutFileSystem& fs_;
  files::File inner_;
  std::uint64_t id_;
};

// The live disk's lock file, whose end is a deletion like any other.
class PowerCutHold final : public files::Hold {
 public:
  PowerCutHold(PowerCutFileSystem& fs, std::unique_ptr<files::Hold> inner, std::string path)
      : fs_(fs), inner_(std::move(inner)), path_(std::move(path)) {}
  // The last state must be taken before inner_ is reset, because that is what deletes the file. If
  // the file went earlier, its deletion was recorded then; if it is still there afterwards, no
  // name has changed and nothing is recorded.
  ~PowerCutHold() override {
    if (!fs_.live_.file_exists(path_)) return;
    PowerCutFileSystem::Last last = fs_.last_of(path_);
    inner_.reset();
    if (fs_.live_.file_exists(path_)) return;
    fs_.unlinked(std::move(last));
    fs_.changed({{{folded(path_), std::nullopt}}, {folded(folder_of(path_))}});
  }

 private:
  PowerCutFileSystem& fs_;
  std::unique_ptr<files::Hold> inner_;
  std::string path_;
};

PowerCutFileSystem::PowerCutFileSystem(files::MemoryFileSystem& live) : live_(live) {
  std::vector<std::string> folders;
  walk(live_, "/", folders);
  // Folders carry the number 0 and have no entry in live_path_ or durable_data_; the folder flag
  // keeps that number from being looked up.
  for (const std::string& folder : folders) durable_[folded(folder)] = {folder, 0, true};
  for (const std::string& relative : live_.all_files("/")) {
    const std::string path = "/" + relative;
    const files::FileIdentity id = live_.identity(path);
    durable_[folded(path)] = {path, id.id, false, live_.read_only(path)};
    live_path_[id.id] = path;
    // Shares the content as it stands, with its time, so a file nobody touches later compares as
    // unchanged in cut.
    durable_data_[id.id] = {live_.share(path), id.modified, false};
  }
}

PowerCutFileSystem::~PowerCutFileSystem() = default;

const char* PowerCutFileSystem::fate_name(Fate fate) {
  switch (fate) {
    case Fate::kLost: return "lost";
    case Fate::kKept: return "kept";
    case Fate::kCutShort: return "cut short";
    case Fate::kZeroFilled: return "zero-filled";
    case Fate::kTorn: return "torn";
  }
  return "?";
}

std::string PowerCutFileSystem::Outcome::describe() const {
  std::string text =
      "names kept: " + (names_kept == SIZE_MAX ? std::string("all") : std::to_string(names_kept));
  for (const auto& [name, fate] : by_name) text += ", " + name + " " + fate_name(fate);
  if (others) text += std::string(", others ") + fate_name(*others);
  return text + ", seed " + std::to_string(seed);
}

// Leaves by_name and others empty, so cut draws each changed file's fate from the seed. With 3
// changes pending, none and all each come up 3 times in 8 (1/4 directly, 1/8 through the uniform
// draw), 1 and 2 once in 8 each.
PowerCutFileSystem::Outcome PowerCutFileSystem::random_outcome(std::mt19937& rng) const {
  Outcome o;
  const std::size_t pending = pending_.size();
  switch (rng() % 4) {
    case 0: o.names_kept = 0; break;
    case 1: o.names_kept = pending; break;
    default: o.names_kept = std::uniform_int_distribution<std::size_t>(0, pending)(rng); break;
  }
  o.seed = static_cast<std::uint32_t>(rng());
  return o;
}

// Only builds the change, with the parent folder whose flush makes it durable; callers may add a
// source name before they hand it to changed.
PowerCutFileSystem::NameChange PowerCutFileSystem::bind(const std::string& path, std::uint64_t id,
                                                        bool folder, bool read_only) const {
  return {{{folded(path), Binding{path, id, folder, read_only}}}, {folded(folder_of(path))}};
}

// Keeps live_path_ in step, so that current finds a renamed file under its new path. A removed
// name is not dropped from live_path_ here: that is the work of unlinked. The order of pending_ is
// the order in which cut replays the changes.
void PowerCutFileSystem::changed(NameChange change) {
  for (const auto& [key, binding] : change.names) {
    if (binding && !binding->folder) live_path_[binding->id] = binding->path;
  }
  pending_.push_back(std::move(change));
}

void PowerCutFileSystem::flush_folder(const std::string& folder) {
  const std::string key = folded(folder);
  std::vector<NameChange> still;
  for (NameChange& change : pending_) {
    // A change touching two different folders meets this condition for neither, so it stays
    // pending whichever of them is flushed. Those left over keep their order.
    const bool here = std::all_of(change.folders.begin(), change.folders.end(),
                                  [&](const std::string& f) { return f == key; });
    if (!here) {
      still.push_back(std::move(change));
      continue;
    }
    for (auto& [name, binding] : change.names) {
      if (binding) {
        durable_[name] = *binding;
      } else {
        durable_.erase(name);
      }
    }
  }
  pending_ = std::move(still);
}

void PowerCutFileSystem::made(const std::string& path, bool existed) {
  const files::FileIdentity id = live_.identity(path);
  if (existed) {
    Data& d = durable_data_[id.id];
    // The name already stands, so no name change is recorded. The bytes of the last flush stay,
    // because the fate kLost still brings them back; the flag tells survivor not to count on them
    // for the other fates.
    d.emptied = true;
    return;
  }
  // Durable as an empty file: if the name survives a cut but the data written since is lost, the
  // file comes back with 0 bytes.
  durable_data_[id.id] = {std::make_shared<const std::string>(), id.modified, false};
  changed(bind(path, id.id));
}

// Must be called while the path still names the file. Callers pass the result to unlinked only
// once the live disk has really dropped the name.
PowerCutFileSystem::Last PowerCutFileSystem::last_of(const std::string& path) const {
  files::FileIdentity id;
  Bytes bytes = live_.share(path, &id);
  return {id.id, {std::move(bytes), id.modified, false}};
}

// Moves the file from live_path_ to unlinked_, the two places current looks in. The data is still
// needed: if a cut drops a pending deletion, the old name comes back and leads to this number.
void PowerCutFileSystem::unlinked(Last last) {
  live_path_.erase(last.id);
  unlinked_[last.id] = std::move(last.data);
}

// current also fills in d.modified. With equal times and the flag cleared, cut then treats the
// file as having nothing unflushed.
void PowerCutFileSystem::flushed(std::uint64_t id) {
  Data& d = durable_data_[id];
  d.bytes = current(id, d.modified);
  d.emptied = false;
}

void PowerCutFileSystem::wrote_unlinked(std::uint64_t id, std::int64_t at, const void* buffer,
                                        std::size_t count) {
  Data& d = unlinked_[id];
  // Works on a copy, because the old bytes may be shared with durable_data_ and must stay as they
  // were flushed.
  auto bytes = std::make_shared<std::string>(*d.bytes);
  const std::size_t begin = static_cast<std::size_t>(at);
  // A write past the end leaves zeros in the gap: 4 bytes written at 12 in a file of 10 make 16
  // bytes, with 10 and 11 zero.
  if (bytes->size() < begin + count) bytes->resize(begin + count, '\0');
  std::memcpy(bytes->data() + begin, buffer, count);
  d.bytes = std::move(bytes);
  // Makes the time differ from that of the last flush, which is how cut notices unflushed data.
  ++d.modified;
}

// The file's content as the running program sees it, named or not. A number in neither map means
// the books were not kept, hence a logic_error rather than an empty file.
PowerCutFileSystem::Bytes PowerCutFileSystem::current(std::uint64_t id, std::int64_t& modified) const {
  if (const auto live = live_path_.find(id); live != live_path_.end()) {
    files::FileIdentity now;
    Bytes bytes = live_.share(live->second, &now);
    modified = now.modified;
    return bytes;
  }
  const auto gone = unlinked_.find(id);
  if (gone == unlinked_.end())
    throw std::logic_error("power cut disk: file " + std::to_string(id) + " unknown");
  modified = gone->second.modified;
  return gone->second.bytes;
}

files::File PowerCutFileSystem::wrap(files::File file) {
  const std::string path = file.path();
  const std::uint64_t id = live_.identity(path).id;
  return files::File(std::make_unique<PowerCutHandle>(*this, std::move(file), id), path);
}

files::File PowerCutFileSystem::open(const std::string& path) {
  return wrap(live_.open(path));
}

files::File PowerCutFileSystem::create(const std::string& path) {
  // Asked before creating, as afterwards the file exists in either case; made needs to know
  // whether a name was added or a file emptied.
  const bool existed = live_.file_exists(path);
  files::File file = live_.create(path);
  made(file.path(), existed);
  return wrap(std::move(file));
}

files::File PowerCutFileSystem::create_held(const std::string& path) {
  const bool existed = live_.file_exists(path);
  files::File file = live_.create_held(path);
  made(file.path(), existed);
  return wrap(std::move(file));
}

std::unique_ptr<files::Hold> PowerCutFileSystem::hold(const std::string& path) {
  const std::string resolved = live_.resolved(path);
  const bool existed = live_.file_exists(resolved);
  std::unique_ptr<files::Hold> inner = live_.hold(path);
  made(resolved, existed);
  return std::make_unique<PowerCutHold>(*this, std::move(inner), resolved);
}

bool PowerCutFileSystem::delete_file(const std::string& path) {
  const std::string resolved = live_.resolved(path);
  // Nothing to record without a file; the live disk still decides the answer.
  if (!live_.file_exists(resolved)) return live_.delete_file(path);
  Last last = last_of(resolved);
  if (!live_.delete_file(resolved)) return false;
  unlinked(std::move(last));
  changed({{{folded(resolved), std::nullopt}}, {folded(folder_of(resolved))}});
  return true;
}

bool PowerCutFileSystem::copy_file(const std::string& from, const std::string& to) {
  const std::string target = live_.resolved(to);
  std::optional<Last> last;
  if (live_.file_exists(target)) last = last_of(target);
  if (!live_.copy_file(from, to)) return false;
  // Comes before changed: unlinked erases the live_path_ entry of the earlier target's number, and
  // changed then writes the entry for the copy.
  if (last) unlinked(std::move(*last));
  const files::FileIdentity id = live_.identity(target);
  // Written whole and flushed under another name, then renamed over the target.
  durable_data_[id.id] = {live_.share(target), id.modified, false};
  changed(bind(target, id.id, false, live_.read_only(target)));
  return true;
}

void PowerCutFileSystem::replace_file(const std::string& from, const std::string& to) {
  const std::string source = live_.resolved(from);
  const std::string target = live_.resolved(to);
  std::optional<Last> last;
  // Replacing a file by itself removes nothing, so no last state is taken and, below, no change is
  // recorded.
  if (folded(source) != folded(target) && live_.file_exists(target)) last = last_of(target);
  live_.replace_file(from, to);
  if (folded(source) == folded(target)) return;
  if (last) unlinked(std::move(*last));
  const std::uint64_t id = live_.identity(target).id;
  NameChange change = bind(target, id);
  // Both names go into one change, so a cut sees the whole replacement or none of it, never the
  // file under both names or neither.
  change.names.insert(change.names.begin(), {folded(source), std::nullopt});
  change.folders.push_back(folded(folder_of(source)));
  changed(std::move(change));
  // Also makes durable the other pending changes that touch this folder alone. The source's data
  // is not flushed: if it was written without a flush, the target's name can survive with lost or
  // torn content.
  flush_folder(folder_of(target));
}

bool PowerCutFileSystem::rename_new(const std::string& from, const std::string& to) {
  const std::string source = live_.resolved(from);
  if (!live_.rename_new(from, to)) return false;
  // Resolved after the rename, to get the name in the case now stored.
  const std::string target = live_.resolved(to);
  const std::uint64_t id = live_.identity(target).id;
  NameChange change = bind(target, id);
  // The removal has to stand first: when only the case changes, both names fold to one key, and
  // removing it last would erase the new binding.
  change.names.insert(change.names.begin(), {folded(source), std::nullopt});
  change.folders.push_back(folded(folder_of(source)));
  changed(std::move(change));
  return true;
}

void PowerCutFileSystem::create_folder(const std::string& path) {
  live_.create_folder(path);
  const std::string resolved = live_.resolved(path);
  changed(bind(resolved, 0, true));
}

bool PowerCutFileSystem::remove_folder(const std::string& path) {
  const std::string resolved = live_.resolved(path);
  if (!live_.remove_folder(path)) return false;
  changed({{{folded(resolved), std::nullopt}}, {folded(folder_of(resolved))}});
  return true;
}

// The data of a file cut short, zero-filled or torn: its blocks as the last
// flush left them (zeros where it was emptied since or has grown), some
// or all of them as written since.
std::string PowerCutFileSystem::survivor(Fate fate, const Data& was, const std::string& now,
                                         std::mt19937& rng) {
  const std::string& durable = *was.bytes;
  std::string old(now.size(), '\0');
  if (!was.emptied) std::memcpy(old.data(), durable.data(), std::min(now.size(), durable.size()));
  // Bytes below this are in blocks the last flush already had on disk, so a cut never shortens the
  // file past them.
  const std::size_t floor = was.emptied ? 0 : std::min(durable.size(), now.size());
  switch (fate) {
    case Fate::kCutShort: {
      // Both limits round up to whole blocks. With 5000 bytes flushed and 10000 now, first is 2
      // and last is 3, so the file ends at 8192 or, 12288 being past the end, at its full 10000.
      // Growth within one block, 5000 to 6000, loses nothing.
      const std::size_t first = (floor + kBlock - 1) / kBlock, last = (now.size() + kBlock - 1) / kBlock;
      const std::size_t at = std::uniform_int_distribution<std::size_t>(first, last)(rng) * kBlock;
      return now.substr(0, std::max(floor, std::min(at, now.size())));
    }
    case Fate::kTorn:
      for (std::size_t at = 0; at < now.size(); at += kBlock) {
        // old and now have the same length, so a partial last block is replaced by one just as
        // long. Blocks not taken keep the flushed bytes, or zeros beyond them.
        if (rng() % 2 != 0) old.replace(at, kBlock, now, at, kBlock);
      }
      return old;
    default: return old;  // zero-filled
  }
}

// Works on copies and leaves the live disk and the books alone, so several outcomes can be tried
// from the same moment.
std::unique_ptr<files::MemoryFileSystem> PowerCutFileSystem::cut(const Outcome& outcome) const {
  Names names = durable_;
  for (std::size_t k = 0; k < std::min(outcome.names_kept, pending_.size()); ++k) {
    for (const auto& [name, binding] : pending_[k].names) {
      if (binding) {
        names[name] = *binding;
      } else {
        names.erase(name);
      }
    }
  }
  std::mt19937 rng(outcome.seed);
  auto disk = std::make_unique<files::MemoryFileSystem>();
  // The map's fixed order also fixes the order of the draws, so the same state and outcome give
  // the same disk.
  for (const auto& [key, binding] : names) {
    if (binding.folder) {
      disk->make_folder(binding.path);
      continue;
    }
    const Data& was = durable_data_.at(binding.id);
    std::int64_t modified = 0;
    Bytes now = current(binding.id, modified);
    // Unflushed data is recognised by its time, not by comparing bytes; the flag catches an
    // emptied file even if its time is the same.
    if (modified != was.modified || was.emptied) {
      // Looked up by name without the folder, so one entry applies to files of that name in every
      // folder.
      const auto named = outcome.by_name.find(folded(name_of(binding.path)));
      // Drawn even when by_name or others settles the fate, so this step takes one number from rng
      // either way.
      const Fate drawn = static_cast<Fate>(rng() % kFates);
      const Fate fate = named != outcome.by_name.end() ? named->second : outcome.others.value_or(drawn);
      if (fate == Fate::kLost) {
        now = was.bytes;
        modified = was.modified;
      } else if (fate != Fate::kKept) {
        now = std::make_shared<const std::string>(survivor(fate, was, *now, rng));
      }
    }
    disk->restore(binding.path, std::move(now), binding.id, modified);
    if (binding.read_only) disk->set_read_only(binding.path, true);
  }
  return disk;
}

}  // namespace starcz::test
