// package build: checks the content and the target, then copies the
// programs, data/ and alone/ into a new folder; a failure while copying
// removes what was written.
#include "package_build.h"

#include <algorithm>

#include "archive/entry_name.h"
#include "archive/slots.h"
#include "commands.h"
#include "files/path_pieces.h"
#include "left_overs.h"
#include "list_form.h"
#include "package_check.h"
#include "shell/sequence.h"
#include "tool_util.h"
#include "utf8_hint.h"

namespace starcz::tool {
namespace {

std::string without_trailing_separators(std::string path) {
  while (path.size() > 1 && files::is_separator(path.back())) path.pop_back();
  return path;
}

// The folder a new folder at path goes into; "" for the current folder.
std::string parent_of(const std::string& path) {
  const std::size_t cut = files::folder_of(path).size();
  if (cut == 0) return "";
  return cut == 1 || path[cut - 2] == ':' ? path.substr(0, cut) : path.substr(0, cut - 1);
}

std::string tool_folder(files::FileSystem& fs) {
  return folders_of_program(fs.program_path(), fs.separator()).InstallerDir;
}

// A folder's plain files; a problem when it cannot be read.
std::vector<std::string> list_or_report(files::FileSystem& fs, const std::string& folder, const char* label,
                                        std::vector<std::string>& problems) {
  try {
    return fs.list_plain_files(folder);
  } catch (const EInOutError& e) {
    problems.push_back(std::string("the content has no readable ") + label + " folder (" + e.what() + ")");
    return {};
  }
}

void check_data(files::FileSystem& fs, const std::string& data_dir, std::vector<std::string>& problems) {
  const std::size_t before = problems.size();
  const std::vector<std::string> names = list_or_report(fs, data_dir, "data/", problems);
  if (problems.size() > before) return;
  if (names.empty()) problems.push_back(kEmptyDataProblem);
  for (const std::string& name : names) {
    const char* why = entry_name_problem(name);
    // A name runs into the offset bytes at the most.
    if (why == nullptr && name.size() > kSlotSize)
      why = "the name is longer than a directory slot (20 bytes)";
    if (why != nullptr) {
      problems.push_back("data/" + printable(name) + ": " + why +
                         ": no entry of the archive can have this name, so the installer would never use it");
    }
  }
  for (const std::string& name : find_left_overs(fs, data_dir, names)) {
    problems.push_back(left_over_problem("data/" + name));
  }
}

void check_alone(files::FileSystem& fs, const std::string& alone_dir, std::vector<std::string>& problems,
                 std::vector<std::string>& warnings) {
  const std::size_t before = problems.size();
  const std::vector<std::string> names = list_or_report(fs, alone_dir, "alone/", problems);
  if (problems.size() > before) return;
  for (const char* name : kExtraFiles) {
    if (!fs.file_exists(alone_dir + name))
      problems.push_back(missing_file_problem(std::string("alone/") + name));
  }
  for (const std::string& name : find_left_overs(fs, alone_dir, names)) {
    problems.push_back(left_over_problem("alone/" + name));
  }
  const std::string list = alone_dir + "star.txt";
  if (!fs.file_exists(list)) {
    problems.push_back(missing_file_problem("alone/star.txt"));
    return;
  }
  const ListForm form = about(list, [&] { return check_list_form(fs, list); });
  for (const std::string& p : form.problems) problems.push_back("alone/star.txt " + p);
  for (const std::int64_t position : form.utf8_positions) warnings.push_back(utf8_warning(position));
}

// Copies each file and makes each folder, remembering them, so that a
// failure can take the whole package away again.
class PackageWriter {
 public:
  explicit PackageWriter(files::FileSystem& fs) : fs_(fs) {}
  ~PackageWriter() { undo(); }
  PackageWriter(const PackageWriter&) = delete;
  PackageWriter& operator=(const PackageWriter&) = delete;

  void folder(const std::string& path) {
    about(path, [&] { fs_.create_folder(path); });
    folders_.push_back(path);
  }
  void copy(const std::string& from, const std::string& to) {
    files_.push_back(to);  // a copy that fails half-way may leave the target
    if (!fs_.copy_file(from, to)) throw ToolError("cannot copy " + from + " to " + to);
  }
  void commit() {
    files_.clear();
    folders_.clear();
  }
  // Removes what was written; false when something stays.
  bool undo() {
    bool all = true;
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
      all = (fs_.delete_file(*it) || !fs_.file_exists(*it)) && all;
    }
    for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) all = fs_.remove_folder(*it) && all;
    commit();
    return all;
  }

 private:
  files::FileSystem& fs_;
  std::vector<std::string> folders_;
  std::vector<std::string> files_;
};

// Returns the summary line.
std::string write_package(files::FileSystem& fs, const std::string& content, const std::string& out_dir) {
  const char sep = fs.separator();
  const std::string out = as_folder(fs, out_dir);
  const std::string tools = tool_folder(fs);
  PackageWriter writer(fs);
  try {
    writer.folder(without_trailing_separators(out_dir));
    std::string summary = "Package written to " + out + ": ";
    for (const std::string& program : installer_programs()) {
      writer.copy(tools + program, out + program);
      summary += program + ", ";
    }
    for (const char* part : {"data", "alone"}) {
      const std::string from = content + part + sep;
      const std::string to = out + part + sep;
      writer.folder(out + part);
      const std::vector<std::string> names = about(from, [&] { return fs.list_plain_files(from); });
      for (const std::string& name : names) writer.copy(from + name, to + name);
      summary += std::string(part) + "/ (" + std::to_string(names.size()) +
                 (names.size() == 1 ? " file)" : " files)") + (part[0] == 'd' ? ", " : ".\n");
    }
    writer.commit();
    return summary;
  } catch (const ToolError& e) {
    const bool removed = writer.undo();
    throw ToolError(std::string(e.what()) + (removed ? "; nothing of " + out + " is left"
                                                     : "; " + out + " is incomplete: remove it"));
  }
}

}  // namespace

std::vector<std::string> installer_programs() {
#ifdef _WIN32
  return {"star-cz.exe", "star-cz-cli.exe"};
#else
  return {"star-cz", "star-cz-cli"};
#endif
}

std::vector<std::string> content_problems(files::FileSystem& fs, const std::string& content_dir,
                                          const std::string& out_dir, std::vector<std::string>& warnings) {
  std::vector<std::string> problems;
  const std::string content = as_folder(fs, content_dir);
  const char sep = fs.separator();
  check_data(fs, content + "data" + sep, problems);
  check_alone(fs, content + "alone" + sep, problems, warnings);

  const std::string tools = tool_folder(fs);
  for (const std::string& program : installer_programs()) {
    if (!fs.file_exists(tools + program)) {
      problems.push_back("the installer program " + program + " is not beside the tool in " + tools);
    }
  }
  const std::string out = without_trailing_separators(out_dir);
  const std::string parent = parent_of(out);
  if (fs.folder_exists(out) || fs.file_exists(out)) {
    problems.push_back(out_dir + " already exists: the package goes into a new folder");
  } else if (!parent.empty() && !fs.folder_exists(parent)) {
    problems.push_back("the folder " + parent + " for " + out_dir + " does not exist");
  }
  return problems;
}

int run_package_build(files::FileSystem& fs, const std::string& content_dir, const std::string& out_dir,
                      const std::string& game_dir, Printed& printed) {
  std::vector<std::string> warnings;
  std::vector<std::string> problems = content_problems(fs, content_dir, out_dir, warnings);
  for (const std::string& w : warnings) printed.err += w + "\n";
  if (!game_dir.empty()) {
    const PackageCheck check = check_package(fs, content_dir, game_dir);
    printed.out += check.report + "\n";
    for (const std::string& p : check.problems) {
      if (std::find(problems.begin(), problems.end(), p) == problems.end()) problems.push_back(p);
    }
  }
  if (!problems.empty()) {
    for (const std::string& p : problems) printed.out += "problem: " + p + "\n";
    printed.out += std::to_string(problems.size()) + (problems.size() == 1 ? " problem" : " problems") +
                   ": nothing written.\n";
    return 1;
  }
  printed.out += write_package(fs, as_folder(fs, content_dir), out_dir);
  return 0;
}

}  // namespace starcz::tool
