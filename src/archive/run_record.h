// What a run creates in the working folder, so that it deletes exactly that
// and nothing that was there before; and the lock that lets one run at a
// time work there. The record is a hidden file in the working folder until
// the emptying stage ends. It names every entry file the run is about to
// make, on the disk before the first of them has its name, and then each
// one's identity as it is named. A run that finds a record left by a run
// that failed or was killed first removes the files it names: those still
// as that run (or a power cut) left them, and those whose identity it never wrote.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "concurrency/brief_mutex.h"
#include "files/files.h"

namespace starcz {

class RunRecord {
 public:
  RunRecord(files::FileSystem& fs, std::string dataDir);
  RunRecord(const RunRecord&) = delete;
  RunRecord& operator=(const RunRecord&) = delete;

  // Takes the working folder's lock (32 when another run holds it), removes
  // what an unfinished earlier run left as it left it, and starts this
  // run's record. Once per run; later calls do nothing.
  void begin();
  // Where writer `writer` (0 up to kScratchNames - 1) writes an entry file
  // before it gets its name, where the system makes no unnamed files, so
  // that no entry cut short ever stands under its name.
  std::string entry_in_work(int writer = 0) const;
  // Where every new name makes the system read the whole working folder,
  // the entries in work are made in a hidden subfolder of their own, from
  // here until close_work_folder(); elsewhere (or where it cannot be made)
  // beside the entries.
  void open_work_folder();
  void close_work_folder();
  // The entry files this run is about to make, flushed to the disk before
  // the first of them is named.
  void will_create(const std::vector<std::string>& names);
  // An entry file of this run, about to get its name with this identity.
  void created(const std::string& name, const files::FileIdentity& id);
  // A file an unfinished earlier run named and that has changed since (or
  // that reads as changed, where the system renumbers its files): it is
  // that run's only where it holds the entry's bytes, which the unpacking checks.
  bool doubtful(const std::string& name) const;
  // The emptying stage: deletes this run's entry files, AA.tmp, star.cze and
  // the record. Failures are not reported.
  void remove_created();

  // The entry files that the record in dataDir names, as a run that did not
  // end left it; none when there is no whole, readable record. Reads only.
  static std::vector<std::string> recorded_names(files::FileSystem& fs, const std::string& dataDir);

  // Longer than a slot's 20 name bytes, so that no entry can be named so.
  static constexpr const char* kRecordName = ".star-cz-run-of-this-package";
  static constexpr const char* kLockName = ".star-cz-lock-of-this-package";
  static constexpr const char* kEntryInWork = ".star-cz-entry-being-written";
  static constexpr const char* kWorkFolder = ".star-cz-entries-in-work";
  static constexpr int kScratchNames = 8;

 private:
  void remove_leftovers();
  std::string in_work(const std::string& folder, int writer) const;
  bool delete_if_not_written_since(const std::string& path, const files::FileIdentity& id);

  files::FileSystem& fs_;
  std::string dataDir_;
  std::string work_folder_;  // where the entries in work are made: dataDir_ or its subfolder
  BriefMutex mutex_;         // created() is called by the unpacking's writers side by side
  std::unique_ptr<files::Hold> lock_;
  files::File record_;
  std::vector<std::string> created_;  // paths of this run's entry files
  std::set<std::string> doubtful_;    // names, in upper case
};

}  // namespace starcz
