// Takes the game archive apart: the header and every entry that the package
// does not ship are kept as the working folder's, in memory; the shipped
// files are opened, as the unpacking always did, and read later.
#include "archive/unpack.h"

#include <cstdint>
#include <exception>
#include <unordered_set>
#include <vector>

#include "archive/before_writing.h"
#include "archive/directory.h"
#include "archive/entry_name.h"
#include "archive/names.h"
#include "archive/slots.h"
#include "files/errors.h"
#include "files/files.h"
#include "text/ascii.h"

namespace starcz {
namespace {

// One entry, with the walk's state right after its slot: a failure there
// leaves CurrentEntry and FullOffsetSeen as a slot-by-slot run would.
struct Job {
  int slot = 0;
  std::string name;
  WorkingFolder::Range range;
  bool first_of_name = true;  // a later slot of a name finds the earlier slot's file
  typ1 entry_after;
  bool seen_after = false;
};

// What the data folder holds, by folded name: read once, before the walk.
struct Shipped {
  std::unordered_set<std::string> files;    // plain files and links to them
  std::unordered_set<std::string> folders;  // no entry file can be made there
};

Shipped list_shipped(files::FileSystem& fs, const std::string& dataDir) {
  Shipped shipped;
  // A missing data folder fails here (3), where the header files were made.
  for (const std::string& name : fs.list_plain_files(dataDir)) shipped.files.insert(text::ascii_lower(name));
  for (const std::string& name : fs.list_linked_files(dataDir)) shipped.files.insert(text::ascii_lower(name));
  for (const files::Subfolder& folder : fs.list_subfolders(dataDir)) {
    shipped.folders.insert(text::ascii_lower(folder.name));
  }
  return shipped;
}

bool is_working_file(const std::string& folded) {
  return folded == text::ascii_lower(kFirstByteFile) || folded == text::ascii_lower(kHeaderFile);
}

// The entries of the directory in slot order, up to a name that cannot be
// one (bad_slot: its slot, where the walk stopped), or -1. No entry may take
// a working file's name, nor `reserved` (folded; may be empty).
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
      const std::string folded = text::ascii_lower(e.name);
      if (!is_entry_name(e.name) || is_working_file(folded) || (!reserved.empty() && folded == reserved)) {
        bad_slot = e.slot;
        throw Stop{};
      }
      Job job;
      job.slot = e.slot;
      job.name = e.name;
      job.range = {kDataStart + std::int64_t{e.offset}, e.length};
      job.first_of_name = names.insert(folded).second;
      job.entry_after = CurrentEntry;
      job.seen_after = FullOffsetSeen;
      jobs.push_back(std::move(job));
    });
  } catch (const Stop&) {
  }
  return jobs;
}

// A shipped file opened before the room check, which so takes its size from
// the open file; a failure to open it is met at its slot, where the plain
// unpacking meets it.
struct OpenedEarly {
  bool tried = false;
  files::File file;
  std::int64_t size = 0;
  std::exception_ptr failure;
};

// The first slot of each shipped name, as many as the run may keep open: for
// reading and writing, as the plain unpacking opens a file that stands there.
std::vector<OpenedEarly> open_shipped(files::FileSystem& fs, const WorkingFolder& work,
                                      const Shipped& shipped, const std::vector<Job>& jobs) {
  std::vector<OpenedEarly> opened(jobs.size());
  std::size_t kept = 0;
  for (std::size_t k = 0; k < jobs.size() && kept < work.keep_limit(); ++k) {
    const Job& job = jobs[k];
    if (!job.first_of_name || shipped.files.count(text::ascii_lower(job.name)) == 0) continue;
    OpenedEarly& o = opened[k];
    o.tried = true;
    try {
      o.file = fs.open(work.path() + job.name);
      o.size = o.file.size();
      o.file.read_ahead();  // the rebuild reads it: the system may read it meanwhile
      ++kept;
    } catch (const EInOutError&) {
      o.file = files::File();
      o.failure = std::current_exception();
    }
  }
  return opened;
}

std::vector<PlannedEntry> planned(files::FileSystem& fs, const std::string& dataDir, const Shipped& shipped,
                                  const std::vector<Job>& jobs, const std::vector<OpenedEarly>& opened) {
  std::vector<PlannedEntry> entries;
  entries.reserve(jobs.size());
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    const Job& job = jobs[k];
    PlannedEntry e{job.name, job.range.length, job.first_of_name, std::nullopt};
    if (opened[k].tried && !opened[k].failure) {
      e.present_size = opened[k].size;
    } else if (job.first_of_name && shipped.files.count(text::ascii_lower(job.name)) != 0) {
      e.present_size = fs.file_size(dataDir + job.name);
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

// The entry's slot, as the unpacking into a folder met it: a shipped file is
// opened (for reading and writing: a read-only one fails here), told to be
// read soon and kept open for the rebuild; a folder of the name fails as
// making the file would; anything else is the old archive's range.
void unpack_entry(files::FileSystem& fs, const Shipped& shipped, const Job& job, OpenedEarly& early,
                  WorkingFolder& work) {
  // An earlier slot's, which a later slot finds there.
  if (work.holds_entry(job.name) || work.kept_open(job.name) != nullptr) return;
  const std::string path = work.path() + job.name;
  const std::string folded = text::ascii_lower(job.name);
  if (shipped.files.count(folded) != 0) {
    try {
      if (early.failure) std::rethrow_exception(early.failure);
      if (early.tried) {
        work.keep_open(job.name, std::move(early.file), early.size);
        return;
      }
      files::File file = fs.open(path);
      const std::int64_t size = file.size();
      file.read_ahead();
      work.keep_open(job.name, std::move(file), size);
      return;
    } catch (const EInOutError& e) {
      if (e.code() != kFileNotFound) throw;  // one gone since stands for the archive's entry
    }
  } else if (shipped.folders.count(folded) != 0) {
    throw EInOutError(kAccessDenied, path);
  }
  work.add_entry(job.name, job.range);
}

}  // namespace

void UnpackArchive(files::FileSystem& fs, OldArchive& old, WorkingFolder& work, Progress& progress) {
  if (!fs.file_exists(old.path())) return;
  old.open();
  files::File& archive = old.file();
  archive.read_ahead();
  const std::vector<std::uint8_t> header = read_directory_header(archive);
  const Shipped shipped = list_shipped(fs, work.path());

  // Where the working folder is the game's data folder, an entry named as
  // the temporary archive would stand for it.
  const std::string temporary = try_temporary_archive(fs, old.path(), work.path());
  int bad_slot = -1;
  const std::vector<Job> jobs = plan_entries(header, text::ascii_lower(temporary), bad_slot);
  std::vector<OpenedEarly> opened = open_shipped(fs, work, shipped, jobs);
  check_room(fs, planned(fs, work.path(), shipped, jobs, opened), old.path(), archive.size());
  work.save_header(header);

  for (std::size_t k = 0; k < jobs.size(); ++k) {
    const Job& job = jobs[k];
    try {
      unpack_entry(fs, shipped, job, opened[k], work);
    } catch (...) {
      CurrentEntry = job.entry_after;
      FullOffsetSeen = job.seen_after;
      throw;
    }
    if (k == 0) progress.set_progress_max(kDataStart);
    progress.set_progress_position(kDirectoryStart + kSlotSize * (job.slot + 1));
  }
  if (bad_slot >= 0) throw EInOutError(kInvalidFilename);
}

}  // namespace starcz
