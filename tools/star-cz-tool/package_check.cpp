// package check: the install plan, the patch list against the game's
// executable and the extra files, as one report for the translator.
#include "package_check.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "archive/slots.h"
#include "commands.h"
#include "content_files.h"
#include "files/files.h"
#include "installed_check.h"
#include "left_overs.h"
#include "patch_check.h"
#include "tool_util.h"
#include "version_verdict.h"

namespace starcz::tool {

namespace {

// Builds the report section by section (game version, archive, patch list, extra files) and
// gathers what goes wrong on the way. Each finding goes through Report, which prints it where it
// arises and keeps it, so check_package can repeat them all under the result line. check_package
// catches a ToolError around each section and turns it into a problem, and the later sections
// still run. What the data/ and patch sections learn is joined at the end to tell whether the game
// already holds the translation.
struct Report final : Findings {
  Report(Printed& p, const CheckOptions& o) : printed(p), options(o) {}
  Printed& printed;
  const CheckOptions& options;
  std::vector<std::string> problems;
  std::vector<std::string> warnings;

  void line(const std::string& s = "") { printed.out += s + "\n"; }
  void problem(const std::string& s) override {
    problems.push_back(s);
    line("  PROBLEM: " + s);
  }
  // With strict set a warning becomes a problem: it then counts against the status and reaches
  // neither warnings nor err.
  void warning(const std::string& s) override {
    if (options.strict) return problem(s);
    warnings.push_back(s);
    line("  WARNING: " + s);
    printed.err += "warning: " + s + "\n";
  }
};

// Findings held back, so that they follow the table they explain.
struct Held final : Findings {
  std::vector<std::pair<bool, std::string>> found;  // problem or warning
  void problem(const std::string& s) override { found.emplace_back(true, s); }
  void warning(const std::string& s) override { found.emplace_back(false, s); }
  // Replays the findings in the order they came. They go through the receiver's own problem and
  // warning, so the strict rule of Report still applies to them.
  void pass_to(Findings& to) const {
    for (const auto& [is_problem, s] : found) is_problem ? to.problem(s) : to.warning(s);
  }
};

// Adds an s for every number but 1: "0 problems", "1 problem", "2 problems".
std::string count_of(std::size_t n, const char* one) {
  return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

// The line ends in a colon when a list of findings follows it and in a full stop when none does.
// With 2 problems and 1 warning it gives "2 problems, 1 warning:"; with 1 warning alone the
// sentence about the complete package ends in "; 1 warning:".
std::string result_line(std::size_t problems, std::size_t warnings) {
  if (problems == 0) {
    return std::string("the package is complete and every patch applies") +
           (warnings == 0 ? "." : "; " + count_of(warnings, "warning") + ":");
  }
  return count_of(problems, "problem") + (warnings == 0 ? "" : ", " + count_of(warnings, "warning")) + ":";
}

// Puts two spaces before each line and ends each with a line feed, also a last one that had none:
// "a\nb" becomes "  a\n  b\n". Empty text stays empty.
std::string indent(const std::string& text) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    // Without a further line feed end is npos; the length is then far too large and substr cuts it
    // to the rest of the text.
    out += "  " + text.substr(start, end - start) + "\n";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// Writes what the plan worked out and reads no files itself: first the archive and its bad slots,
// then what data/ replaces, then whether the rebuilt archive would hold together.
void report_archive(Report& r, const ArchiveView& view, const InstallPlan& plan,
                    const std::vector<DataFile>& data_files) {
  r.line("Game archive data/star.dat: " + std::to_string(view.archive_size) + " bytes, " +
         std::to_string(view.entries) + " entries, " + std::to_string(view.placeholders) + " placeholders");
  // bad_slots holds indexes into view.slots, so the plan must have been made from this same view.
  for (int k : plan.bad_slots) {
    const SlotView& s = view.slots[static_cast<std::size_t>(k)];
    r.problem("slot " + std::to_string(k) + " \"" + printable(s.entry.name) + "\": " + stop_note(s));
  }
  r.line();

  r.line("Translated files in data/: " + std::to_string(data_files.size()) + " files, " +
         std::to_string(plan.replacements.size()) + " replace archive entries");
  if (!plan.replacements.empty()) {
    std::vector<std::vector<std::string>> rows = {{"FILE", "NEW SIZE", "OLD SIZE", "REPLACES SLOTS"}};
    for (const Replacement& rep : plan.replacements) {
      std::string slots = slot_list(rep.slots);
      if (rep.placeholder_slots > 0) {
        slots += " (" + std::to_string(rep.placeholder_slots) +
                 (rep.placeholder_slots == 1 ? " placeholder)" : " placeholders)");
      }
      // An old_length below 0 stands for no single old size to show, and the column gets a dash.
      rows.push_back({printable(rep.file), std::to_string(rep.size),
                      rep.old_length < 0 ? "-" : std::to_string(rep.old_length), slots});
    }
    r.printed.out += indent(format_table(rows, {false, true, true, false}));
  }
  std::vector<Unmatched> unmatched;
  for (const Unmatched& u : plan.unmatched) {
    // Named already as a left-over or as a name no entry can have.
    if (!is_left_over(u.file) && !data_name_problem(u.file)) unmatched.push_back(u);
  }
  // Tested after the filter, so the heading does not appear above an empty list when every
  // unmatched file was named elsewhere.
  if (!unmatched.empty()) {
    r.line();
    r.line("Files in data/ that match no entry (the installer would silently drop them):");
    for (const Unmatched& u : unmatched) {
      r.problem(printable(u.file) + " matches no entry" +
                (u.closest.empty() ? "" : "; closest entry name: " + printable(u.closest)));
    }
  }
  r.line();

  r.line("Rebuilt archive:");
  for (const MissingFile& m : plan.missing) {
    r.problem("no file \"" + printable(m.name) + "\" for slot" + (m.slots.size() == 1 ? " " : "s ") +
              slot_list(m.slots) + ": the rebuild would stop with \"File not found\"" +
              (m.name == kPlaceholderName ? " (placeholders need a file DUMMY in data/)" : ""));
  }
  // too_large_at is a slot number, and a value below 0 means that the offsets fit. The limit
  // 16777215 is 2^24 - 1, the largest number three bytes can hold.
  if (plan.too_large_at >= 0) {
    r.problem("the entries before slot " + std::to_string(plan.too_large_at) + " hold " +
              std::to_string(plan.too_large_total) +
              " bytes: the offset does not fit the 24-bit limit (16777215); the install would stop "
              "with \"Archive too large\"");
  } else if (plan.missing.empty() && plan.bad_slots.empty()) {
    // The size is given only when no file is missing and no slot is bad, since otherwise the
    // rebuild would not get as far as a finished archive.
    r.line("  " + std::to_string(plan.archive_size()) + " bytes (" + std::to_string(plan.entry_bytes) +
           " bytes of entries); the last slot's offset " + std::to_string(plan.last_offset) +
           " fits the 24-bit limit (16777215)");
  }
}

// The list's form, then each patch against the game's executable, where both
// are there.
std::optional<PatchCheck> report_patches(files::FileSystem& fs, Report& r, const std::string& list_path,
                                         bool have_alone, const std::string& exe_path,
                                         std::vector<PatchResult>& not_fully) {
  if (!have_alone) {
    r.line("  not checked: alone/ cannot be read");
    return std::nullopt;
  }
  // The form findings wait here until the table is written. Each way out after this point must
  // pass them on, or they would be missing from the report and from the status.
  Held form_findings;
  const std::optional<ListForm> form = check_list_file(fs, list_path, form_findings);
  const bool have_exe = fs.file_exists(exe_path);
  std::optional<PatchCheck> check;
  // The form check comes first because it decides whether comparing makes sense: with a lone LF
  // the table would show patches cut in the wrong places.
  if (form && form->lone_lf) {
    r.line("  not compared with star.exe: the installer reads the patches right only from CR LF lines");
  } else if (form && have_exe) {
    try {
      // A private copy of the executable: the walk writes replacements into it, and the file on
      // disk stays as it is.
      std::vector<std::uint8_t> exe = about(exe_path, [&] { return read_whole_file(fs, exe_path); });
      check = about(list_path, [&] {
        files::File list = fs.open_text(list_path);
        return write_patch_check(
            list, exe, r.printed, "  ",
            [&](const PatchResult& p) {
              // This also takes patches that are already applied, because matches_fully wants the
              // expected bytes themselves. The caller hands the list on as not_matching_fully, so
              // it must not be cut down to the failing ones.
              if (!p.matches_fully()) not_fully.push_back(p);
            },
            false);
      });
    } catch (const ToolError&) {
      // Passes the findings on before the error leaves, so that an unreadable executable does not
      // swallow what was found in the list.
      form_findings.pass_to(r);
      throw;
    }
  }
  form_findings.pass_to(r);
  if (!have_exe) r.problem("star.exe is missing from the game folder");
  // Empty when the form check gave no result, the list has a lone LF or star.exe is missing.
  if (!check) return check;
  // A patch whose form is wrong is named with its line already.
  std::size_t failing = 0;
  for (const PatchResult& p : not_fully) {
    // Counts only what has not been reported yet. Of three entries in not_fully, one already
    // applied, one with a wrong form and one that applies partly, only the last counts, so failing
    // is 1.
    if (p.form_problem.empty() && !p.ok()) ++failing;
  }
  if (failing > 0) {
    r.problem(std::to_string(failing) + " of " + std::to_string(check->count) +
              " patches do not apply fully to star.exe");
  }
  return check;
}

// An empty listed means that the listing of alone/ failed earlier; the section then says so
// instead of calling every extra file absent.
void report_extras(files::FileSystem& fs, Report& r, const std::string& alone_dir,
                   const std::optional<ContentFiles>& listed) {
  if (!listed) {
    r.line("  not checked: alone/ cannot be read");
    return;
  }
  check_alone_files(fs, alone_dir, *listed, r);
  std::string present;
  // Information only: an extra file that is not there adds no problem in this loop.
  for (const char* name : kExtraFiles) {
    if (fs.file_exists(alone_dir + name)) present += std::string(present.empty() ? "" : ", ") + name;
  }
  r.line("  present: " + (present.empty() ? std::string("none") : present));
}

// The package's data/ files with their sizes; false when it cannot be read.
bool read_data_folder(files::FileSystem& fs, Report& r, const std::string& data_dir,
                      std::vector<DataFile>& data_files) {
  const std::optional<ContentFiles> found = list_content(fs, data_dir, "data/", r);
  if (!found) return false;
  for (const std::string& name : found->names) {
    // The size comes from opening the file, and the path goes into about so that an error can name
    // the file concerned.
    const std::int64_t size = about(data_dir + name, [&] { return fs.open_text(data_dir + name).size(); });
    data_files.push_back({name, size});
  }
  check_data_files(fs, data_dir, *found, r);
  return true;
}

}  // namespace

// The order matters in two places: data/ is listed before the archive section, which plans with
// its files, and alone/ before the patch and extra sections, which both depend on that listing.
PackageCheck check_package(files::FileSystem& fs, const std::string& package_dir, const std::string& game_dir,
                           Printed& printed, const CheckOptions& options) {
  // The paths below are made by plain appending, so both folders must end in a separator from here
  // on.
  const std::string package = as_folder(fs, package_dir);
  const std::string game = as_folder(fs, game_dir);
  const char sep = fs.separator();
  Report r(printed, options);
  r.line("Package: " + package);
  r.line("Game:    " + game);
  r.line();
  if (options.game_versions) {
    try {
      // There may be no verdict at all; the report then says nothing about versions.
      if (const std::optional<VersionVerdict> verdict = judge_game_version(fs, package, game)) {
        r.line(verdict->line);
        if (!verdict->problem.empty()) r.problem(verdict->problem);
        r.line();
      }
    } catch (const ToolError& e) {
      r.problem(std::string("cannot read ") + e.what());
    }
  }

  const std::string archive_path = game + "data" + sep + "star.dat";
  const std::string data_dir = package + "data" + sep;
  std::vector<DataFile> data_files;
  bool have_data = false;
  try {
    // When this throws, have_data keeps its false, so a half-filled data_files does not reach
    // plan_install.
    have_data = read_data_folder(fs, r, data_dir, data_files);
  } catch (const ToolError& e) {
    r.problem(std::string("cannot read ") + e.what());
  }
  // Stays false when the archive section is skipped or breaks off, so the report does not claim an
  // installed translation on half the evidence.
  bool files_installed = false;

  // A section that cannot read its files says so and the others still run.
  if (!fs.file_exists(archive_path)) {
    r.problem("the game folder has no data/star.dat: the installer would ask for the right folder");
  } else if (have_data) {
    try {
      const ArchiveView view = about(archive_path, [&] { return read_archive_view(fs, archive_path); });
      const InstallPlan plan = plan_install(view, data_files);
      report_archive(r, view, plan, data_files);
      files_installed =
          about(archive_path, [&] { return archive_holds_files(fs, archive_path, view, plan, data_dir); });
    } catch (const ToolError& e) {
      r.problem(std::string("cannot read ") + e.what());
    }
  }
  r.line();
  printed.pass();

  r.line("Patch list alone/star.txt against star.exe:");
  const std::string alone_dir = package + "alone" + sep;
  // Stays empty when the listing fails or throws; the next two sections then print "not checked".
  std::optional<ContentFiles> alone;
  try {
    alone = list_content(fs, alone_dir, "alone/", r);
  } catch (const ToolError& e) {
    r.problem(std::string("cannot read ") + e.what());
  }
  PackageCheck result;
  std::optional<PatchCheck> patches;
  try {
    patches = report_patches(fs, r, alone_dir + "star.txt", alone.has_value(), game + "star.exe",
                             result.not_matching_fully);
  } catch (const ToolError& e) {
    r.problem(std::string("cannot read ") + e.what());
  }
  r.line();

  r.line("Extra files in alone/:");
  try {
    report_extras(fs, r, alone_dir, alone);
  } catch (const ToolError& e) {
    r.problem(std::string("cannot read ") + e.what());
  }
  r.line();

  // Needs both halves: the archive holds the files and every patch is already applied. A list
  // without patches passes its half, since 0 of 0 are applied.
  result.already_installed = files_installed && patches && patches->all_applied();
  if (result.already_installed) {
    r.line(
        "Information: the game already holds this translation: every patch is already applied and every "
        "entry the package replaces already equals its file in data/.");
    r.line();
  }
  // Must come after the last section, because the counts are taken here and a later finding would
  // be missing from them and from the list below.
  r.line("Result: " + result_line(r.problems.size(), r.warnings.size()));
  for (const std::string& p : r.problems) r.line("  - " + p);
  for (const std::string& w : r.warnings) r.line("  - warning: " + w);
  printed.pass();
  result.problems = r.problems;
  result.warnings = r.warnings;
  return result;
}

// Takes the whole report from out at the end, so it relies on a plain Printed keeping its text
// there through the pass() calls.
PackageCheck check_package(files::FileSystem& fs, const std::string& package_dir,
                           const std::string& game_dir) {
  Printed printed;
  PackageCheck check = check_package(fs, package_dir, game_dir, printed, {});
  check.report = printed.out;
  return check;
}

// Gives 0 without problems and 1 otherwise; warnings alone leave it at 0 unless strict has made
// problems of them.
int run_package_check(files::FileSystem& fs, const std::string& package_dir, const std::string& game_dir,
                      Printed& printed, const CheckOptions& options) {
  return check_package(fs, package_dir, game_dir, printed, options).status();
}

}  // namespace starcz::tool
