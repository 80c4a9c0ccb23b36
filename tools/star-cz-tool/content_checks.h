// The checks of a content folder (data/, alone/) that need no game, each
// with its one explanation. package check and package build both call them,
// so that one mistake reads the same in both, with its file and line.
#pragma once

#include <optional>
#include <string>

#include "content_files.h"
#include "files/files.h"
#include "list_form.h"

namespace starcz::tool {

// Where a check puts what it finds: package check's report, package build's list.
class Findings {
 public:
  virtual ~Findings() = default;
  virtual void problem(const std::string& text) = 0;
  virtual void warning(const std::string& text) = 0;
};

// "alone/svitek.txt is missing from the package"
std::string missing_file_problem(const std::string& shown);
inline constexpr const char* kEmptyDataProblem =
    "data/ is empty: the install would put no translated file into the archive";

// The folder (shown as "data/") as the installer reads it; a problem, and
// nullopt, when it cannot be read.
std::optional<ContentFiles> list_content(files::FileSystem& fs, const std::string& folder,
                                         const std::string& shown, Findings& found);

// Why no entry of the archive can be named like the data/ file name, so
// that the installer would never use it; nullopt when one can.
std::optional<std::string> data_name_problem(const std::string& name);

// data/'s files, listed: its left-overs first (with them gone the rest reads
// plainly), an empty data/, links that lead nowhere, subfolders, names no
// entry can have, game texts not in the game's code page (warnings).
void check_data_files(files::FileSystem& fs, const std::string& data_dir, const ContentFiles& listed,
                      Findings& found);

// alone/'s files, listed: left-overs, links that lead nowhere, the four
// extra files and their encoding. Not the patch list: check_list_file.
void check_alone_files(files::FileSystem& fs, const std::string& alone_dir, const ContentFiles& listed,
                       Findings& found);

// The patch list alone/star.txt: there at all, its byte-order mark, its form
// (each problem "alone/star.txt line N: ..."), texts that look like UTF-8.
// nullopt when it is missing.
std::optional<ListForm> check_list_file(files::FileSystem& fs, const std::string& list_path, Findings& found);

}  // namespace starcz::tool
