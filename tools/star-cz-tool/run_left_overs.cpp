// An install run's left-overs, found through its record, read as the
// installer reads it.
#include "run_left_overs.h"

#include <algorithm>

#include "archive/run_record.h"
#include "tool_util.h"

namespace starcz::tool {

std::vector<std::string> install_run_left_overs(files::FileSystem& fs, const std::string& data_dir) {
  std::vector<std::string> found;
  const auto add = [&](const std::string& name) {
    if (std::find(found.begin(), found.end(), name) == found.end() && fs.file_exists(data_dir + name))
      found.push_back(name);
  };
  for (const char* name : {RunRecord::kRecordName, RunRecord::kLockName}) add(name);
  const RunRecord names_of(fs, data_dir);  // only asked for its writers' hidden names
  for (int writer = 0; writer < RunRecord::kScratchNames; ++writer) {
    add(names_of.entry_in_work(writer).substr(data_dir.size()));
  }
  // Where the installer makes its entries in work in a subfolder of their own.
  if (fs.folder_exists(data_dir + RunRecord::kWorkFolder)) found.push_back(RunRecord::kWorkFolder);
  add("AA.tmp");
  add("star.cze");
  for (const std::string& name : RunRecord::recorded_names(fs, data_dir)) add(name);
  return found;
}

std::string run_left_over_problem(const std::string& name) {
  return "data/" + printable(name) + " was left by an install run from this folder";
}

const char* const kRunLeftOversAdvice =
    "an install run from this folder did not finish: run the installer from it once more to the end (it "
    "removes what the earlier run left), or delete the files it left";

}  // namespace starcz::tool
