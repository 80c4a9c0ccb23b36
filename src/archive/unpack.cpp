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

#include "archive/directory.h"
#include "archive/entry_name.h"
#include "archive/slots.h"
#include "files/errors.h"
#include "files/files.h"

namespace starcz {
namespace {

using files::File;

constexpr std::size_t kCopyPiece = 100000;
void copy_entry(File& archive, File& target, std::int64_t start, std::int64_t length,
                std::vector<std::uint8_t>& buffer) {
  archive.seek(start);
  while (length > 0) {
    const std::size_t piece = static_cast<std::size_t>(std::min<std::int64_t>(length, kCopyPiece));
    const std::size_t got = archive.read_some(buffer.data(), piece);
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
  typ1 entry_after;
  bool seen_after = false;
};

// The entry grows unnamed and gets its name only when whole, so that a run
// stopped half-way never leaves a cut-short entry that the next run would
// keep like a translated file. True when this run made the file.
bool unpack_entry(files::FileSystem& fs, File& archive, const std::string& dataDir, RunRecord& record,
                  const Job& job, std::vector<std::uint8_t>& buffer) {
  const std::string path = dataDir + job.name;
  if (fs.file_exists(path)) {
    // A file already present (a translated one) is kept; it must still open.
    fs.open(path).close();
    return false;
  }
  const std::string in_work = record.entry_in_work();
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

std::string folded(std::string name) {
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

// The entries of the directory in slot order, up to a name that cannot be
// one (bad_slot: its slot, where the walk stopped), or -1.
std::vector<Job> plan_entries(const std::vector<std::uint8_t>& header, int& bad_slot) {
  struct Stop {};
  std::vector<Job> jobs;
  std::set<std::string> names;
  bad_slot = -1;
  try {
    walk_directory(header, [&](const DirectoryEntry& e) {
      if (e.placeholder) return;
      if (!is_entry_name(e.name)) {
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

// Writes the jobs side by side on `workers` threads (each with its own view
// of the archive) while this thread takes their results in slot order, so
// that progress, the error that stops the run and the files it leaves are
// those of writing them one after the other.
class ParallelUnpack {
 public:
  ParallelUnpack(files::FileSystem& fs, const std::string& archivePath, const std::string& dataDir,
                 RunRecord& record, const std::vector<Job>& jobs)
      : fs_(fs),
        archivePath_(archivePath),
        dataDir_(dataDir),
        record_(record),
        jobs_(jobs),
        results_(jobs.size()) {}
  ~ParallelUnpack() { stop(); }

  void start(int workers) {
    for (int t = 0; t < workers; ++t) threads_.emplace_back([this] { work(); });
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

  void work() {
    File archive;
    std::vector<std::uint8_t> buffer(kCopyPiece);
    for (std::size_t k; !stopping_ && (k = next_.fetch_add(1)) < jobs_.size();) {
      Result r;
      if (jobs_[k].first_of_name) {
        try {
          if (!archive.is_open()) archive = fs_.open_text(archivePath_);
          r.made = unpack_entry(fs_, archive, dataDir_, record_, jobs_[k], buffer);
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
  const std::string& archivePath_;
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

// The entry files the jobs will make: those of names not there now. One
// listing of the folder; a hidden name, which it leaves out, is asked for.
std::vector<std::string> names_to_make(files::FileSystem& fs, const std::string& dataDir,
                                       const std::vector<Job>& jobs) {
  std::set<std::string> there;
  for (const std::string& name : fs.list_plain_files(dataDir)) there.insert(folded(name));
  std::vector<std::string> names;
  for (const Job& job : jobs) {
    if (!job.first_of_name || there.count(folded(job.name)) != 0) continue;
    if (job.name[0] == '.' && fs.file_exists(dataDir + job.name)) continue;
    names.push_back(job.name);
  }
  return names;
}

void save_header(files::FileSystem& fs, const std::vector<std::uint8_t>& header, const std::string& dataDir) {
  File aa = fs.create(dataDir + "AA.tmp");
  aa.write(header.data(), 1);
  aa.close();

  File cze = fs.create(dataDir + "star.cze");
  cze.write(header.data(), header.size());
  cze.close();
}

}  // namespace

void UnpackArchive(files::FileSystem& fs, const std::string& archivePath, const std::string& dataDir,
                   Progress& progress, RunRecord& record) {
  if (!fs.file_exists(archivePath)) return;
  File archive = fs.open(archivePath);
  // The archive is opened before anything is made in the working folder.
  record.begin();
  const std::vector<std::uint8_t> header = read_directory_header(archive);
  save_header(fs, header, dataDir);

  int bad_slot = -1;
  const std::vector<Job> jobs = plan_entries(header, bad_slot);
  record.about_to_make(names_to_make(fs, dataDir, jobs));
  // Side by side only where the system says so: elsewhere, and under a fault
  // wrapper, the operations come one after the other in slot order.
  const int workers = jobs.size() >= 64 ? fs.concurrency() : 1;
  ParallelUnpack parallel(fs, archivePath, dataDir, record, jobs);
  if (workers > 1) parallel.start(workers);
  std::vector<std::uint8_t> buffer(kCopyPiece);
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    const Job& job = jobs[k];
    try {
      // A later slot of a name runs here, once its first slot's file is there.
      if (workers == 1 || !job.first_of_name) {
        if (workers > 1) parallel.result(k);
        unpack_entry(fs, archive, dataDir, record, job, buffer);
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
  archive.close();
}

void UnpackArchive(files::FileSystem& fs, const std::string& archivePath, const std::string& dataDir,
                   Progress& progress) {
  RunRecord record(fs, dataDir);
  UnpackArchive(fs, archivePath, dataDir, progress, record);
}

}  // namespace starcz
