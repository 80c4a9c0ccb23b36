// package build: checks the content, the target and each game, then copies
// the programs, the player's text, data/ and alone/ into a new folder and
// lists the games' versions; a failure while writing removes what was written.
#include "package_build.h"

#include <algorithm>
#include <optional>

#include "commands.h"
#include "content_checks.h"
#include "content_files.h"
#include "files/path_pieces.h"
#include "game/fingerprint.h"
#include "game/game_versions.h"
#include "held_interrupts.h"
#include "package_check.h"
#include "program/installer_folders.h"
#include "tool_util.h"
#include "version_fingerprints.h"
#include "version_verdict.h"

namespace starcz::tool {
namespace {

// The folder a new folder at path goes into; "" for the current folder.
std::string parent_of(const std::string& path) {
  const std::size_t cut = files::folder_of(path).size();
  if (cut == 0) return "";
  // The separator is dropped, except where it is the root itself: "a/b/pkg" gives "a/b", but
  // "/pkg" gives "/" and "C:\pkg" gives "C:\". The test for 1 comes first, so cut - 2 cannot wrap
  // around.
  return cut == 1 || path[cut - 2] == ':' ? path.substr(0, cut) : path.substr(0, cut - 1);
}

// Both check_target and write_package find the programs and the player's text through this, so
// what was checked is what gets copied. File names are appended directly to the result.
std::string tool_folder(files::FileSystem& fs, files::Host& host) {
  return folders_of_program(host.program_path(), fs.separator()).InstallerDir;
}

// What package build found: problems refuse the build, warnings do not.
struct BuildFindings final : Findings {
  explicit BuildFindings(const CheckOptions& o) : options(o) {}
  // Only a reference: the options must outlive the findings.
  const CheckOptions& options;
  std::vector<std::string> problems;
  std::vector<std::string> warnings;
  void problem(const std::string& p) override {
    // The same finding can come from more than one check; it is kept once, at the place where it
    // was first found, so the final count is one of different problems.
    if (std::find(problems.begin(), problems.end(), p) == problems.end()) problems.push_back(p);
  }
  void warning(const std::string& w) override {
    // Under --strict the text goes to the problems alone, so it refuses the build and is not
    // counted a second time as a warning.
    if (options.strict) return problem(w);
    if (std::find(warnings.begin(), warnings.end(), w) == warnings.end()) warnings.push_back(w);
  }
};

// content must end in a separator, as as_folder leaves it, because the names are appended
// directly. A folder that gives no list skips only its own checks; the other one is still checked,
// so one run shows the problems of both.
void check_content(files::FileSystem& fs, const std::string& content, Findings& found) {
  const char sep = fs.separator();
  const std::string data_dir = content + "data" + sep;
  if (const std::optional<ContentFiles> data = list_content(fs, data_dir, "data/", found))
    check_data_files(fs, data_dir, *data, found);
  const std::string alone_dir = content + "alone" + sep;
  if (const std::optional<ContentFiles> alone = list_content(fs, alone_dir, "alone/", found)) {
    check_alone_files(fs, alone_dir, *alone, found);
    check_list_file(fs, alone_dir + "star.txt", found);
  }
}

// Only looks and writes nothing. Each missing thing is noted and the checks go on, so that one run
// names them all.
void check_target(files::FileSystem& fs, files::Host& host, const std::string& out_dir, Findings& found) {
  const std::string tools = tool_folder(fs, host);
  for (const std::string& program : installer_programs()) {
    if (!fs.file_exists(tools + program)) {
      found.problem("the installer program " + program + " is not beside the tool in " + tools);
    }
  }
  if (!fs.file_exists(tools + kPlayerText)) {
    found.problem(std::string("the player's text ") + kPlayerText + " is not beside the tool in " + tools);
  }
  // Without this, "pkg/" would have "pkg" as its own parent, and the build would complain that the
  // folder it is about to make does not exist.
  const std::string out = files::without_trailing_separators(out_dir);
  // write_package makes the last folder of the path only, so the one above it has to exist
  // already. An empty parent is the current folder and needs no test.
  const std::string parent = parent_of(out);
  if (fs.folder_exists(out) || fs.file_exists(out)) {
    found.problem(out_dir + " already exists: the package goes into a new folder");
  } else if (!parent.empty() && !fs.folder_exists(parent)) {
    found.problem("the folder " + parent + " for " + out_dir + " does not exist");
  }
}

// Copies each file and makes each folder, remembering them, so that a
// failure can take the whole package away again.
class PackageWriter {
 public:
  explicit PackageWriter(files::FileSystem& fs) : fs_(fs) {}
  // Covers exceptions that write_package does not catch by type. After commit() or an earlier
  // undo() the lists are empty and this does nothing.
  ~PackageWriter() { undo(); }
  // Two copies would each remove the same files when destroyed, even after the other had
  // committed.
  PackageWriter(const PackageWriter&) = delete;
  PackageWriter& operator=(const PackageWriter&) = delete;

  void folder(const std::string& path) {
    about(path, [&] { fs_.create_folder(path); });
    // Remembered only after it was made, unlike a file: a folder this writer failed to make must
    // not be removed by undo().
    folders_.push_back(path);
  }
  void copy(const std::string& from, const std::string& to) {
    files_.push_back(to);  // a copy that fails half-way may leave the target
    if (!fs_.copy_file(from, to)) throw ToolError("cannot copy " + from + " to " + to);
    // Interrupts are held while the package is written, so a Ctrl+C takes effect here, between two
    // files.
    stop_if_interrupted();
  }
  void write(const std::string& path, const std::string& bytes) {
    files_.push_back(path);
    about(path, [&] {
      files::File file = fs_.create(path);
      file.write(bytes.data(), bytes.size());
      // Closed inside about() and not left to the destructor, so that an error on closing is
      // reported like one on writing.
      file.close();
    });
  }
  // Forgets what was written, which makes it permanent: neither undo() nor the destructor finds
  // anything to remove afterwards.
  void commit() {
    files_.clear();
    folders_.clear();
  }
  // Removes what was written; false when something stays.
  bool undo() {
    bool all = true;
    // Files go before folders, and both in reverse order, because a folder must be empty to be
    // removed and data/ and alone/ were made after the folder that holds them.
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
      // The deletion stands before "&& all" so that it is still tried after an earlier one failed.
      // A file that was remembered but never came to exist counts as removed.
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

std::string quoted(const std::string& label) {
  return "\xE2\x80\x9E" + label + "\xE2\x80\x9C";  // „label“, as the installer names versions
}

bool is_versions_list(const std::string& name) {
  // Ignores ASCII case, so a "VERSIONS.TXT" in the content is left out as well and cannot stand
  // beside, or in place of, the list written later.
  return ascii_lower(name) == kGameVersionsFile;
}

// A game of the build, as its checks found it.
struct ListedGame {
  std::string dir;
  std::string label;
  std::optional<Fingerprint> exe, dat;  // its original files, where both could be read
};

// Returns the summary lines.
std::string write_package(files::FileSystem& fs, files::Host& host, const std::string& content,
                          const std::string& out_dir, const std::vector<ListedGame>& games) {
  const char sep = fs.separator();
  const std::string out = as_folder(fs, out_dir);
  const std::string tools = tool_folder(fs, host);
  // Ctrl+C waits until what was written is taken away again.
  const HeldInterrupts held;
  // Declared after held and so destroyed before it: the destructor's clean-up still runs with
  // interrupts held back.
  PackageWriter writer(fs);
  try {
    writer.folder(files::without_trailing_separators(out_dir));
    std::string summary = "Package written to " + out + ": ";
    for (const std::string& program : installer_programs()) {
      writer.copy(tools + program, out + program);
      summary += program + ", ";
    }
    writer.copy(tools + kPlayerText, out + kPlayerText);
    summary += std::string(kPlayerText) + ", ";
    // The order matters to the summary: data/ is followed by a comma and alone/ ends the sentence,
    // both told apart by the first letter.
    for (const char* part : {"data", "alone"}) {
      const std::string from = content + part + sep;
      const std::string to = out + part + sep;
      writer.folder(out + part);
      // A link is copied as the file it leads to, as the installer would read it.
      std::vector<std::string> names = about(from, [&] { return list_content_files(fs, from).names; });
      // The versions come from the games, and only after the install runs,
      // which must not look at the game.
      if (!games.empty()) std::erase_if(names, is_versions_list);
      for (const std::string& name : names) writer.copy(from + name, to + name);
      // With games, alone/ gets one more file further down, the list of versions. It is counted
      // here already: four copied files are reported as "5 files".
      const std::size_t count = names.size() + (part[0] == 'a' && !games.empty() ? 1 : 0);
      summary += std::string(part) + "/ (" + std::to_string(count) + (count == 1 ? " file)" : " files)") +
                 (part[0] == 'd' ? ", " : ".\n");
    }
    std::vector<GameVersion> versions;
    for (const ListedGame& game : games) {
      // Works on the new package itself, so data/ and alone/ must be complete by now, and the list
      // must not be there yet.
      versions.push_back(fingerprint_version(fs, out, game.dir, game.label));
      const GameVersion& v = versions.back();
      // The checks ran on the files as list_game read them, and a game changed since then would be
      // listed unchecked. The optionals are tested before they are dereferenced; a game whose
      // files could not be read is refused here too.
      if (!game.exe || !game.dat || !same_file(v.original_exe, *game.exe) ||
          !same_file(v.original_dat, *game.dat)) {
        throw ToolError(as_folder(fs, game.dir) + " changed while the package was built");
      }
    }
    if (!versions.empty()) {
      std::string list;
      try {
        list = format_game_versions(versions);
      } catch (const std::invalid_argument& e) {
        // Turned into a ToolError so that the handler below catches it and tells whether anything
        // of the package is left.
        throw ToolError(std::string("the versions make no list for alone/versions.txt: ") + e.what());
      }
      writer.write(out + "alone" + sep + kGameVersionsFile, list);
      std::string labels;
      for (const GameVersion& v : versions) labels += (labels.empty() ? "" : ", ") + quoted(v.label);
      summary += "alone/versions.txt lists " + std::to_string(versions.size()) +
                 (versions.size() == 1 ? " game version: " : " game versions: ") + labels +
                 "; the installer refuses any other game and can put the original back.\n";
    }
    // The last point at which a Ctrl+C still takes the package away; after commit() it stays.
    stop_if_interrupted();
    writer.commit();
    return summary;
  } catch (const Interrupted&) {
    // The exception goes on unchanged, so whether everything could be removed is not told here,
    // unlike for a ToolError.
    writer.undo();
    throw;
  } catch (const ToolError& e) {
    // Has to run before the message is put together, since its result decides how the message
    // ends.
    const bool removed = writer.undo();
    throw ToolError(std::string(e.what()) + (removed ? "; nothing of " + out + " is left"
                                                     : "; " + out + " is incomplete: remove it"));
  }
}

// Why a patch cannot be taken out of a version exactly again; "" when it can,
// or when the form check names what is wrong with it already.
std::string not_exact(const PatchResult& p) {
  // A patch with a form problem is passed over because the form check reports it already; it would
  // otherwise be named twice for one cause.
  if (p.matches_fully() || !p.form_problem.empty()) return "";
  switch (p.status) {
    case PatchStatus::Applies:
      // Such a patch installs but cannot be undone exactly. With "ABCD" expected, "ABXY" as
      // replacement and "ABXD" in the game, one of 4 bytes is in place already; taking the patch
      // out would write "ABCD", which that game never held.
      return "the expected text differs from star.exe in " + std::to_string(p.in_place) + " of " +
             std::to_string(p.length) + " bytes, which hold the replacement already";
    case PatchStatus::AlreadyApplied: return "star.exe holds the replacement already, not the expected text";
    case PatchStatus::Partly:
    case PatchStatus::NotAtAll:
    case PatchStatus::PastEnd: return "the patch " + patch_result_text(p);
    default: return "";
  }
}

// The checks of one --game that the list of versions needs: a label of its
// own, other original files than the games before, a clean copy, and a
// patch list that matches it fully.
ListedGame list_game(files::FileSystem& fs, files::Host& host, const GameToList& given,
                     const PackageCheck& check, const std::vector<ListedGame>& before,
                     std::vector<std::string>& problems) {
  // problems already holds the findings on the content and on earlier games, so a repeated text is
  // dropped here as well.
  const auto add = [&](const std::string& p) {
    if (std::find(problems.begin(), problems.end(), p) == problems.end()) problems.push_back(p);
  };
  // Without --label the default is used, which passes through the same checks below; that is why
  // their messages tell how to give a label.
  ListedGame game{given.dir, given.label.empty() ? default_label(host, given.dir) : given.label, {}, {}};
  const std::string named = "--game " + given.dir;
  if (const std::string why = label_problem(game.label); !why.empty()) {
    add(named + ": " + why + ": give its version a label with --label LABEL");
  }
  // before holds only the games given earlier, so each clashing pair is reported once, under the
  // later game.
  for (const ListedGame& other : before) {
    if (other.label == game.label) {
      add("--game " + other.dir + " and " + named + " have the same label " + quoted(game.label) +
          ": give each version a label of its own with --label LABEL");
    }
  }
  const std::string dir = as_folder(fs, given.dir);
  const std::string exe = dir + "star.exe";
  // One message stands for the whole cause. Going through the patches of such a copy would add a
  // line for each that is in place already.
  if (check.already_installed) {
    add(given.dir +
        " holds this translation already (installed there before): --game needs a clean copy "
        "of the game, as the players have it");
  } else {
    for (const PatchResult& p : check.not_matching_fully) {
      const std::string why = not_exact(p);
      if (why.empty()) continue;
      add("alone/star.txt line " + std::to_string(p.line) + ": in version " + quoted(game.label) + " (" +
          exe + ") " + why +
          ": each expected text must be the bytes of each listed version, so that the "
          "installer can take the patches out again");
    }
  }
  const std::string dat = dir + "data" + fs.separator() + "star.dat";
  // When either file is missing, both fingerprints stay empty and nothing is reported here.
  if (fs.file_exists(exe) && fs.file_exists(dat)) {
    try {
      game.exe = about(exe, [&] { return fingerprint_of(fs, exe); });
      game.dat = about(dat, [&] { return fingerprint_of(fs, dat); });
    } catch (const ToolError& e) {
      add(std::string("cannot read ") + e.what());
      // star.exe may have been read before star.dat failed. Clearing it keeps the rule that a set
      // exe means a set dat, on which the comparison below relies.
      game.exe.reset();
    }
  }
  for (const ListedGame& other : before) {
    // dat is dereferenced untested because exe is set only together with it. Both files must be
    // equal: the same star.exe with another star.dat is a version of its own.
    if (game.exe && other.exe && same_file(*game.exe, *other.exe) && same_file(*game.dat, *other.dat)) {
      add(named + " holds the same star.exe and data/star.dat as --game " + other.dir +
          ": one version given twice");
    }
  }
  return game;
}

}  // namespace

std::vector<std::string> installer_programs() {
#ifdef _WIN32
  return {"star-cz.exe", "star-cz-cli.exe"};
#else
  return {"star-cz", "star-cz-cli"};
#endif
}

std::vector<std::string> content_problems(files::FileSystem& fs, files::Host& host,
                                          const std::string& content_dir, const std::string& out_dir,
                                          std::vector<std::string>& warnings, const CheckOptions& options) {
  BuildFindings found(options);
  check_content(fs, as_folder(fs, content_dir), found);
  check_target(fs, host, out_dir, found);
  // Replaces whatever the caller had in warnings; nothing is appended.
  warnings = found.warnings;
  return found.problems;
}

// Gathers the problems of the content, the target and each game before deciding, and writes only
// when there are none. Returns 1 when problems refuse the build and 0 when the package was
// written; a failure while writing leaves as an exception.
int run_package_build(files::FileSystem& fs, files::Host& host, const std::string& content_dir,
                      const std::string& out_dir, const std::vector<GameToList>& games, Printed& printed,
                      const CheckOptions& options) {
  std::vector<std::string> warnings;
  std::vector<std::string> problems = content_problems(fs, host, content_dir, out_dir, warnings, options);
  const auto add = [](std::vector<std::string>& to, const std::string& s) {
    if (std::find(to.begin(), to.end(), s) == to.end()) to.push_back(s);
  };
  const std::string content = as_folder(fs, content_dir);
  const std::string content_list = content + "alone" + fs.separator() + kGameVersionsFile;
  const bool content_lists = fs.file_exists(content_list);
  std::string notes;
  if (content_lists && !games.empty()) {
    notes +=
        "alone/versions.txt of the content is left out: the package lists the versions of the --game "
        "folders.\n";
  } else if (content_lists) {
    try {
      // Read only to see whether it can be read: the result is not used, and a malformed list
      // becomes a problem that refuses the build.
      read_versions_list(fs, content_list);
      notes +=
          "alone/versions.txt is shipped as it stands: without --game nothing checks that it lists "
          "what this package installs.\n";
    } catch (const GameVersionsError& e) {
      add(problems, versions_list_problem(e));
    } catch (const ToolError& e) {
      add(problems, std::string("cannot read ") + e.what());
    }
  }
  CheckOptions game_check = options;
  game_check.game_versions = false;  // the content's list is not the package's
  std::vector<ListedGame> listed;
  for (const GameToList& game : games) {
    Printed report;
    // Each game gets a report of its own, of which only the out part is passed on. Its warnings
    // come back in check.warnings and are printed once below, however many games raise them.
    const PackageCheck check = check_package(fs, content_dir, game.dir, report, game_check);
    printed.out += report.out + "\n";
    for (const std::string& p : check.problems) add(problems, p);
    for (const std::string& w : check.warnings) add(warnings, w);
    // list_game has returned before the game is added, so a game is never compared with itself.
    listed.push_back(list_game(fs, host, game, check, listed, problems));
  }
  // Printed before the decision, so the warnings are seen when the build is refused too.
  for (const std::string& w : warnings) printed.err += "warning: " + w + "\n";
  if (!problems.empty()) {
    for (const std::string& p : problems) printed.out += "problem: " + p + "\n";
    // Two problems and one warning end in "2 problems, 1 warning: nothing written."
    printed.out += std::to_string(problems.size()) + (problems.size() == 1 ? " problem" : " problems") +
                   (warnings.empty() ? ""
                                     : ", " + std::to_string(warnings.size()) +
                                           (warnings.size() == 1 ? " warning" : " warnings")) +
                   ": nothing written.\n";
    return 1;
  }
  // If writing throws, nothing is appended, and the game reports collected so far stay in
  // printed.out for the caller to show.
  printed.out += write_package(fs, host, content, out_dir, listed) + notes;
  if (!warnings.empty()) {
    printed.out += std::to_string(warnings.size()) + (warnings.size() == 1 ? " warning" : " warnings") +
                   " (the lines beginning \"warning:\"; --strict refuses them).\n";
  }
  // These two lines go to out, are not part of the warning count above, and do not refuse the
  // build under --strict.
  if (games.empty()) {
    if (!content_lists) printed.out += std::string("warning: ") + kNoVersionsListed + "\n";
    printed.out += std::string("warning: ") + kNamesNotChecked + "\n";
  }
  return 0;
}

}  // namespace starcz::tool
