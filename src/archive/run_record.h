// What a run creates in the working folder, so that it deletes exactly that
// and nothing that was there before; and the lock that lets one run at a
// time work there. The record is a hidden file in the working folder until
// the emptying stage ends; a run that finds one left by a run that failed
// or was killed first removes the files it names that are still as that run
// (or a power cut) left them.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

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
  // Where an entry file is written before it gets its name, so that no
  // entry cut short ever stands under its name.
  std::string entry_in_work() const { return dataDir_ + kEntryInWork; }
  // The entry files this run is about to make (none of them there now),
  // written to the disk at once: the one flush of the record.
  void about_to_make(const std::vector<std::string>& names);
  // An entry file of this run, about to get its name with this identity.
  void created(const std::string& name, const files::FileIdentity& id);
  // The emptying stage: deletes this run's entry files, AA.tmp, star.cze and
  // the record. Failures are not reported.
  void remove_created();

  // Longer than a slot's 20 name bytes, so that no entry can be named so.
  static constexpr const char* kRecordName = ".star-cz-run-of-this-package";
  static constexpr const char* kLockName = ".star-cz-lock-of-this-package";
  static constexpr const char* kEntryInWork = ".star-cz-entry-being-written";

 private:
  void remove_leftovers();

  files::FileSystem& fs_;
  std::string dataDir_;
  std::mutex mutex_;  // created() is called by the unpacking's writers side by side
  std::unique_ptr<files::Hold> lock_;
  files::File record_;
  std::vector<std::string> created_;  // paths of this run's entry files
};

}  // namespace starcz
