// The content's checks that need no game, in the words both package
// commands use.
#include "content_checks.h"

#include <algorithm>

#include "archive/entry_name.h"
#include "archive/names.h"
#include "archive/slots.h"
#include "left_overs.h"
#include "text_encoding.h"
#include "tool_util.h"
#include "utf8_hint.h"

namespace starcz::tool {

std::string missing_file_problem(const std::string& shown) {
  return shown + " is missing from the package";
}

// Turns a folder that cannot be read into one problem, so the caller gets nullopt instead of an
// exception. Only EInOutError is caught; any other failure passes through.
std::optional<ContentFiles> list_content(files::FileSystem& fs, const std::string& folder,
                                         const std::string& shown, Findings& found) {
  try {
    return list_content_files(fs, folder);
  } catch (const EInOutError& e) {
    // The stage named depends on shown being exactly "data/", slash included; any other text is
    // reported as stopping at the patches.
    found.problem("the content has no readable " + shown + " folder (" + e.what() +
                  "): the install would stop " + (shown == "data/" ? "at the unpacking" : "at the patches"));
    return std::nullopt;
  }
}

std::optional<std::string> data_name_problem(const std::string& name) {
  // The name rule goes first and its reason wins; the length is tested only when that rule has no
  // objection. A name of 20 bytes still passes, one of 21 does not.
  const char* why = entry_name_problem(name);
  // A name runs into the offset bytes at the most.
  if (why == nullptr && name.size() > kSlotSize) why = "the name is longer than a directory slot (20 bytes)";
  if (why == nullptr) return std::nullopt;
  return "data/" + printable(name) + ": " + why +
         ": no entry of the archive can have this name, so the installer would never use it";
}

// data_dir and the names are joined as they stand, so data_dir must end in its separator. Nothing
// here stops at a first finding: one run reports them all.
void check_data_files(files::FileSystem& fs, const std::string& data_dir, const ContentFiles& listed,
                      Findings& found) {
  const std::vector<std::string>& names = listed.names;
  for (const std::string& p : left_over_problems(fs, data_dir, "data/", names)) found.problem(p);
  // Left-overs count as names here: a folder holding nothing but A.bak gets the left-over line and
  // not this one.
  if (names.empty()) found.problem(kEmptyDataProblem);
  for (const std::string& name : listed.dangling) found.problem(dangling_link_problem("data/" + name));
  std::vector<std::string> folders;
  for (const files::Subfolder& s : about(data_dir, [&] { return fs.list_subfolders(data_dir); }))
    folders.push_back(s.name);
  // Sorted so that the report does not depend on the order in which the file system lists folders.
  std::sort(folders.begin(), folders.end());
  for (const std::string& folder : folders) {
    found.problem("data/" + printable(folder) +
                  "/ is a folder: the installer takes only the files in data/ itself and would never use "
                  "it; move the files it holds into data/ or remove it");
  }
  for (const std::string& name : names) {
    if (is_left_over(name)) continue;  // named as a left-over already
    if (const auto why = data_name_problem(name)) found.problem(*why);
  }
  for (const std::string& name : names) {
    if (!is_game_text(name)) continue;
    if (const auto w = encoding_warning(fs, data_dir + name, "data/" + name)) found.warning(*w);
  }
}

void check_alone_files(files::FileSystem& fs, const std::string& alone_dir, const ContentFiles& listed,
                       Findings& found) {
  for (const std::string& p : left_over_problems(fs, alone_dir, "alone/", listed.names)) found.problem(p);
  for (const std::string& name : listed.dangling) found.problem(dangling_link_problem("alone/" + name));
  for (const char* name : kExtraFiles) {
    const std::string shown = std::string("alone/") + name;
    // Asks the file system and not listed.names, so its own rules for case decide whether the file
    // is there. The encoding is read only from a file that exists.
    if (!fs.file_exists(alone_dir + name)) {
      found.problem(missing_file_problem(shown));
    } else if (const auto w = encoding_warning(fs, alone_dir + name, shown)) {
      found.warning(*w);
    }
  }
}

// A list with problems still returns its form; the caller must look at form.problems to tell a
// good list from a bad one.
std::optional<ListForm> check_list_file(files::FileSystem& fs, const std::string& list_path,
                                        Findings& found) {
  if (!fs.file_exists(list_path)) {
    found.problem(missing_file_problem("alone/star.txt"));
    return std::nullopt;
  }
  if (const auto w = list_mark_warning(fs, list_path)) found.warning(*w);
  ListForm form = about(list_path, [&] { return check_list_form(fs, list_path); });
  for (const std::string& p : form.problems) found.problem("alone/star.txt " + p);
  // Stays empty when the list has lone LF line ends, because check_list_form then returns before
  // it reads any patch.
  for (const auto& [line, position] : form.utf8) found.warning(list_utf8_warning(line, position));
  return form;
}

}  // namespace starcz::tool
