// Takes the game archive apart: the header into AA.tmp and star.cze, every
// entry into a file of its slot's name unless one already stands there.
#include "archive/unpack.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "archive/before_writing.h"
#include "archive/directory.h"
#include "archive/entry_name.h"
#include "archive/slots.h"
#include "files/errors.h"
#include "files/files.h"

namespace starcz {
namespace {

using files::File;

constexpr std::size_t kCopyPiece = 100000;
// Positioned reads: every writer reads the run's one handle of the archive.
void copy_entry(File& archive, File& target, std::int64_t start, std::int64_t length,
                std::vector<std::uint8_t>& buffer) {
  while (length > 0) {
    const std::size_t piece = static_cast<std::size_t>(std::min<std::int64_t>(length, kCopyPiece));
    const std::size_t got = archive.read_some_at(buffer.data(), piece, start);
    start += static_cast<std::int64_t>(piece);
    // An entry running past the archive's end is written with zeros, never
    // with what an earlier piece left in the buffer.
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(got),
              buffer.begin() + static_cast<std::ptrdiff_t>(piece), 0);
    target.write(buffer.data(), piece);
    length -= static_cast<std::int64_t>(piece);
  }
}

// One entry to write, with the walk's state right after its slot: a failure
// there leaves CurrentEntry and FullOffsetSeen as a slot-by-slot run would.
struct Job {
  int slot = 0;
  std::string name;
  std::int64_t start = 0;
  std::int64_t length = 0;
  bool first_of_name = true;  // a later slot of a name finds the earlier slot's file
  bool present = false;       // a file of the name stood there before the run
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
  if (job.present && fs.file_exists(path)) {
    // A file already present (a translated one) is kept; it must still open.
    fs.open(path).close();
    return false;
  }
  File target = fs.create_unnamed(in_work);
  try {
    if (job.length > 0) copy_entry(archive, target, job.start, job.length, buffer);
    // Recorded before it is named: a run stopped in between leaves a record
    // of a file that is not there, never a file that is not recorded. A file
    // of that name that came meanwhile is kept, never replaced.
    return fs.publish(target, in_work, path,
                      [&](const files::FileIdentity& id) { record.created(job.name, id); });
  } catch (...) {
    { File closing = std::move(target); }  // closed before the delete, as Windows needs
    fs.delete_file(in_work);
    throw;
  }
}

// The file holds exactly what this run would unpack for the entry.
bool holds_entry(files::FileSystem& fs, File& archive, const std::string& path, const Job& job) {
  try {
    File file = fs.open_text(path);
    if (file.size() != job.length) return false;
    std::vector<std::uint8_t> want(kCopyPiece), got(kCopyPiece);
    std::int64_t at = job.start;
    for (std::int64_t left = job.length; left > 0;) {
      const std::size_t piece = static_cast<std::size_t>(std::min<std::int64_t>(left, kCopyPiece));
      const std::size_t read = archive.read_some_at(want.data(), piece, at);
      at += static_cast<std::int64_t>(piece);
      std::fill(want.begin() + static_cast<std::ptrdiff_t>(read), want.begin() + static_cast<std::ptrdiff_t>(piece),
                0);
      file.read(got.data(), piece);
      if (!std::equal(want.begin(), want.begin() + static_cast<std::ptrdiff_t>(piece), got.begin())) return false;
      left -= static_cast<std::int64_t>(piece);
    }
    return true;
  } catch (const EInOutError&) {
    return false;  // unreadable: not known to be the run's
  }
}

// Which entry files stand there already and which this run makes; the names
// it makes go into the record, on the disk, before the first is named. A
// file an unfinished run left that changed since is that run's only if it
// holds the entry's bytes: then it goes, and this run makes it anew.
void sort_out_present(files::FileSystem& fs, File& archive, const std::string& dataDir, RunRecord& record,
                      std::vector<Job>& jobs) {
  std::vector<std::string> to_make;
  for (Job& job : jobs) {
    job.present = true;  // a later slot of a name finds its first slot's file
    if (!job.first_of_name) continue;
    const std::string path = dataDir + job.name;
    job.present = fs.file_exists(path);
    if (job.present && record.doubtful(job.name) && holds_entry(fs, archive, path, job)) {
      job.present = !fs.delete_file(path);
    }
    if (!job.present) to_make.push_back(job.name);
  }
  record.will_create(to_make);
}

std::string folded(std::string name) {
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

// The entries of the directory in slot order, up to a name that cannot be
// one (bad_slot: its slot, where the walk stopped), or -1. `reserved`
// (folded; may be empty) is a name of the run's own that no entry may take.
std::vector<Job> plan_entries(const std::vector<std::uint8_t>& header, const std::string& reserved,
                              int& bad_slot) {
  struct Stop {};
  std::vector<Job> jobs;
  std::set<std::string> names;
  bad_slot = -1;
  try {
    walk_directory(header, [&](const DirectoryEntry& e) {
      if (e.placeholder) return;
      if (!is_entry_name(e.name) || (!reserved.empty() && folded(e.name) == reserved)) {
        bad_slot = e.slot;
        throw Stop{};
      }
      Job job;
      job.slot = e.slot;
      job.name = e.name;
      job.start = kDataStart + std::int64_t{e.offset};
      job.length = e.length;
      job.first_of_name = names.insert(folded(e.name)).second;
      job.entry_after = CurrentEntry;
      job.seen_after = FullOffsetSeen;
      jobs.push_back(std::move(job));
    });
  } catch (const Stop&) {
  }
  return jobs;
}

// Writes the jobs side by side on `workers` threads (all reading the run's
// one archive handle) while this thread takes their results in slot order, so
// that progress, the error that stops the run and the files it leaves are
// those of writing them one after the other.
class ParallelUnpack {
 public:
  ParallelUnpack(files::FileSystem& fs, File& archive, const std::string& dataDir, RunRecord& record,
                 const std::vector<Job>& jobs)
      : fs_(fs),
        archive_(archive),
        dataDir_(dataDir),
        record_(record),
        jobs_(jobs),
        results_(jobs.size()) {}
  ~ParallelUnpack() { stop(); }

  void start(int workers) {
    for (int t = 0; t < workers; ++t) threads_.emplace_back([this, t] { work(record_.entry_in_work(t)); });
  }

  // Waits for job k; rethrows its failure. made: the job created its file.
  bool result(std::size_t k) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return results_[k].finished; });
    if (results_[k].failure) std::rethrow_exception(results_[k].failure);
    return results_[k].made;
  }

  // Stops the workers; the files made for jobs after `last` are removed.
  void stop(std::size_t last = SIZE_MAX) {
    stopping_ = true;
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    if (last == SIZE_MAX) return;
    for (std::size_t k = last + 1; k < results_.size(); ++k) {
      if (results_[k].made) fs_.delete_file(dataDir_ + jobs_[k].name);
    }
  }

 private:
  struct Result {
    bool finished = false;
    bool made = false;
    std::exception_ptr failure;
  };

  void work(const std::string& in_work) {
    std::vector<std::uint8_t> buffer(kCopyPiece);
    for (std::size_t k; !stopping_ && (k = next_.fetch_add(1)) < jobs_.size();) {
      Result r;
      if (jobs_[k].first_of_name) {
        try {
          r.made = unpack_entry(fs_, archive_, dataDir_, record_, jobs_[k], in_work, buffer);
        } catch (...) {
          r.failure = std::current_exception();
        }
      }
      r.finished = true;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        results_[k] = std::move(r);
      }
      done_.notify_all();
    }
  }

  files::FileSystem& fs_;
  File& archive_;
  const std::string& dataDir_;
  RunRecord& record_;
  const std::vector<Job>& jobs_;
  std::vector<Result> results_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable done_;
  std::vector<std::thread> threads_;
};

void save_header(files::FileSystem& fs, const std::vector<std::uint8_t>& header, const std::string& dataDir) {
  File aa = fs.create(dataDir + "AA.tmp");
  aa.write(header.data(), 1);
  aa.close();

  File cze = fs.create(dataDir + "star.cze");
  cze.write(header.data(), header.size());
  cze.close();
}

std::vector<PlannedEntry> planned(const std::vector<Job>& jobs) {
  std::vector<PlannedEntry> entries;
  entries.reserve(jobs.size());
  for (const Job& job : jobs) entries.push_back({job.name, job.length, job.first_of_name});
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
    jobs = plan_entries(header, folded(temporary), bad_slot);
    check_room(fs, planned(jobs), static_cast<std::int64_t>(header.size()) + 1, dataDir, old.path(),
               !temporary.empty());
  } catch (...) {
    record.remove_created();  // nothing of this run is there yet, the record aside
    throw;
  }
  sort_out_present(fs, archive, dataDir, record, jobs);
  save_header(fs, header, dataDir);

  // Side by side only where the system says so: elsewhere, and under a fault
  // wrapper, the operations come one after the other in slot order. Each
  // writer, and this thread, has a scratch name of its own.
  const int workers =
      jobs.size() >= 64 ? std::clamp(fs.concurrency(), 1, RunRecord::kScratchNames - 1) : 1;
  const std::string in_work = record.entry_in_work(workers > 1 ? workers : 0);
  ParallelUnpack parallel(fs, archive, dataDir, record, jobs);
  if (workers > 1) parallel.start(workers);
  std::vector<std::uint8_t> buffer(kCopyPiece);
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    const Job& job = jobs[k];
    try {
      // A later slot of a name runs here, once its first slot's file is there.
      if (workers == 1 || !job.first_of_name) {
        if (workers > 1) parallel.result(k);
        unpack_entry(fs, archive, dataDir, record, job, in_work, buffer);
      } else {
        parallel.result(k);
      }
    } catch (...) {
      if (workers > 1) parallel.stop(k);
      CurrentEntry = job.entry_after;
      FullOffsetSeen = job.seen_after;
      throw;
    }
    if (k == 0) progress.set_progress_max(kDataStart);
    progress.set_progress_position(kDirectoryStart + kSlotSize * (job.slot + 1));
  }
  if (workers > 1) parallel.stop();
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
