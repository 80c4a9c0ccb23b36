// Takes the game archive apart: the header into AA.tmp and star.cze, every
// entry into a file of its slot's name unless one already stands there.
#include "archive/unpack.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "archive/before_writing.h"
#include "archive/directory.h"
#include "archive/entry_bytes.h"
#include "archive/entry_name.h"
#include "archive/names.h"
#include "archive/slots.h"
#include "concurrency/jobs_in_order.h"
#include "files/errors.h"
#include "files/files.h"
#include "text/ascii.h"

namespace starcz {
namespace {

using files::File;

// Four writers overlap the system's waits on each new file; more gain
// nothing on the disks measured.
constexpr int kWriters = 4;
static_assert(kWriters < RunRecord::kScratchNames);

// One entry to write, with the walk's state right after its slot: a failure
// there leaves CurrentEntry and FullOffsetSeen as a slot-by-slot run would.
struct Job {
  int slot = 0;
  std::string name;
  std::int64_t start = 0;
  std::int64_t length = 0;
  bool first_of_name = true;                 // a later slot of a name finds the earlier slot's file
  bool present = false;                      // a file of the name stood there before the run
  std::optional<std::int64_t> present_size;  // its size, on the first slot of the name
  typ1 entry_after;
  bool seen_after = false;
};

// The entry grows unnamed (or under its writer's own scratch name) and gets
// its name only when whole, so that a run stopped half-way never leaves a
// cut-short entry that the next run would keep like a translated file.
// True when this run made the file.
bool unpack_entry(files::FileSystem& fs, File& archive, const std::string& dataDir, RunRecord& record,
                  const Job& job, const std::string& in_work, std::vector<std::uint8_t>& buffer) {
  const std::string path = dataDir + job.name;
  if (job.present) {
    // A file already present (a translated one) is kept; it must still open.
    // One gone since is made like any other.
    try {
      fs.open(path).close();
      return false;
    } catch (const EInOutError& e) {
      if (e.code() != kFileNotFound) throw;
    }
  }
  // Dropped on a failure, it leaves nothing.
  const std::unique_ptr<files::NewFile> target = fs.create_unnamed(in_work);
  if (job.length > 0) copy_entry(archive, target->file(), job.start, job.length, buffer);
  // Recorded before it is named: a run stopped in between leaves a record
  // of a file that is not there, never a file that is not recorded. A file
  // of that name that came meanwhile is kept, never replaced.
  const auto named_as = [&](const files::FileIdentity& id) { record.created(job.name, id); };
  return target->publish(path, named_as).has_value();
}

// The file holds exactly what this run would unpack for the entry.
bool holds_entry(files::FileSystem& fs, File& archive, const std::string& path, const Job& job) {
  try {
    File file = fs.open_text(path);
    if (file.size() != job.length) return false;
    std::vector<std::uint8_t> want(kEntryPiece), got(kEntryPiece);
    std::int64_t at = job.start;
    for (std::int64_t left = job.length; left > 0;) {
      const std::size_t piece = static_cast<std::size_t>(std::min<std::int64_t>(left, kEntryPiece));
      read_entry_piece(archive, want.data(), piece, at);
      at += static_cast<std::int64_t>(piece);
      file.read(got.data(), piece);
      if (!std::equal(want.begin(), want.begin() + static_cast<std::ptrdiff_t>(piece), got.begin()))
        return false;
      left -= static_cast<std::int64_t>(piece);
    }
    return true;
  } catch (const EInOutError&) {
    return false;  // unreadable: not known to be the run's
  }
}

// Which entry files stand there already, and their sizes; looked at once,
// for the room check and the unpacking alike.
void find_present(files::FileSystem& fs, const std::string& dataDir, std::vector<Job>& jobs) {
  for (Job& job : jobs) {
    job.present = true;  // a later slot of a name finds its first slot's file
    if (!job.first_of_name) continue;
    const std::string path = dataDir + job.name;
    job.present_size = fs.file_size(path);
    job.present = job.present_size.has_value();
  }
}

// Which entry files this run makes; their names go into the record, on the
// disk, before the first is named. A file an unfinished run left that
// changed since is that run's only if it holds the entry's bytes: then it
// goes, and this run makes it anew.
void sort_out_present(files::FileSystem& fs, File& archive, const std::string& dataDir, RunRecord& record,
                      std::vector<Job>& jobs) {
  std::vector<std::string> to_make;
  for (Job& job : jobs) {
    if (!job.first_of_name) continue;
    const std::string path = dataDir + job.name;
    if (job.present && record.doubtful(job.name) && holds_entry(fs, archive, path, job)) {
      job.present = !fs.delete_file(path);
    }
    if (!job.present) to_make.push_back(job.name);
  }
  record.will_create(to_make);
}

// The entries of the directory in slot order, up to a name that cannot be
// one (bad_slot: its slot, where the walk stopped), or -1. `reserved`
// (folded; may be empty) is a name of the run's own that no entry may take.
std::vector<Job> plan_entries(const std::vector<std::uint8_t>& header, const std::string& reserved,
                              int& bad_slot) {
  struct Stop {};
  std::vector<Job> jobs;
  jobs.reserve(kSlotCount);
  std::unordered_set<std::string> names;
  names.reserve(kSlotCount);
  bad_slot = -1;
  try {
    walk_directory(header, [&](const DirectoryEntry& e) {
      if (e.placeholder) return;
      if (!is_entry_name(e.name) || (!reserved.empty() && text::ascii_lower(e.name) == reserved)) {
        bad_slot = e.slot;
        throw Stop{};
      }
      Job job;
      job.slot = e.slot;
      job.name = e.name;
      job.start = kDataStart + std::int64_t{e.offset};
      job.length = e.length;
      job.first_of_name = names.insert(text::ascii_lower(e.name)).second;
      job.entry_after = CurrentEntry;
      job.seen_after = FullOffsetSeen;
      jobs.push_back(std::move(job));
    });
  } catch (const Stop&) {
  }
  return jobs;
}

void save_header(files::FileSystem& fs, const std::vector<std::uint8_t>& header, const std::string& dataDir) {
  File aa = fs.create(dataDir + kFirstByteFile);
  aa.write(header.data(), 1);
  aa.close();

  File cze = fs.create(dataDir + kHeaderFile);
  cze.write(header.data(), header.size());
  cze.close();
}

std::vector<PlannedEntry> planned(const std::vector<Job>& jobs) {
  std::vector<PlannedEntry> entries;
  entries.reserve(jobs.size());
  for (const Job& job : jobs) entries.push_back({job.name, job.length, job.first_of_name, job.present_size});
  return entries;
}

}  // namespace

void UnpackArchive(files::FileSystem& fs, OldArchive& old, const std::string& dataDir, Progress& progress,
                   RunRecord& record) {
  if (!fs.file_exists(old.path())) return;
  old.open();
  File& archive = old.file();
  // The archive is opened before anything is made in the working folder.
  record.begin();
  const std::vector<std::uint8_t> header = read_directory_header(archive);

  int bad_slot = -1;
  std::vector<Job> jobs;
  try {
    // Where the working folder is the game's data folder, an entry named as
    // the temporary archive would be overwritten by it.
    const std::string temporary = try_temporary_archive(fs, old.path(), dataDir);
    jobs = plan_entries(header, text::ascii_lower(temporary), bad_slot);
    find_present(fs, dataDir, jobs);
    check_room(fs, planned(jobs), static_cast<std::int64_t>(header.size()) + 1, dataDir, old.path(),
               !temporary.empty(), archive.size());
  } catch (...) {
    record.remove_created();  // nothing of this run is there yet, the record aside
    throw;
  }
  sort_out_present(fs, archive, dataDir, record, jobs);
  save_header(fs, header, dataDir);

  // Side by side only where the file layer says the folder takes it:
  // elsewhere, and under a fault wrapper, the operations come one after the
  // other in slot order. Each writer, and this thread, has a scratch name of
  // its own.
  const int workers = jobs.size() >= 64 && fs.writes_side_by_side(dataDir) ? kWriters : 1;
  // Writer w works under scratch name w; this thread, running the later
  // slots of a name once their first slot's file is there, under the last.
  const bool side_by_side = workers > 1;
  record.open_work_folder();
  // Gone once the writers are: declared before them.
  struct WorkFolder {
    RunRecord& record;
    ~WorkFolder() { record.close_work_folder(); }
  } work_folder{record};
  std::vector<std::string> in_work;
  std::vector<std::vector<std::uint8_t>> buffers;
  for (int w = 0; w <= workers; ++w) {
    in_work.push_back(record.entry_in_work(w));
    buffers.emplace_back();  // made at the first entry the system cannot copy
  }
  JobsInOrder<bool> writers(jobs.size(), [&](std::size_t k, int w) {
    if (side_by_side && !jobs[k].first_of_name) return false;
    return unpack_entry(fs, archive, dataDir, record, jobs[k], in_work[w], buffers[w]);
  });
  writers.start(workers);
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    const Job& job = jobs[k];
    try {
      writers.take(k);
      if (side_by_side && !job.first_of_name)
        unpack_entry(fs, archive, dataDir, record, job, in_work[workers], buffers[workers]);
    } catch (...) {
      // The files made for later jobs go, as if they had never been reached.
      writers.stop();
      writers.each_done_after(k, [&](std::size_t j, bool made) {
        if (made) fs.delete_file(dataDir + jobs[j].name);
      });
      CurrentEntry = job.entry_after;
      FullOffsetSeen = job.seen_after;
      throw;
    }
    if (k == 0) progress.set_progress_max(kDataStart);
    progress.set_progress_position(kDirectoryStart + kSlotSize * (job.slot + 1));
  }
  writers.stop();
  if (bad_slot >= 0) throw EInOutError(kInvalidFilename);
}

void UnpackArchive(files::FileSystem& fs, const std::string& archivePath, const std::string& dataDir,
                   Progress& progress, RunRecord& record) {
  OldArchive old(fs, archivePath);
  UnpackArchive(fs, old, dataDir, progress, record);
  if (old.opened()) old.file().close();
}

void UnpackArchive(files::FileSystem& fs, const std::string& archivePath, const std::string& dataDir,
                   Progress& progress) {
  RunRecord record(fs, dataDir);
  UnpackArchive(fs, archivePath, dataDir, progress, record);
}

}  // namespace starcz
