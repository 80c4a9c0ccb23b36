// package check: the install plan, the patch list against the game's
// executable and the extra files, as one report for the translator.
#include "package_check.h"

#include <cinttypes>
#include <cstdio>
#include <optional>

#include "archive/slots.h"
#include "commands.h"
#include "files/files.h"
#include "installed_check.h"
#include "left_overs.h"
#include "patch_check.h"
#include "tool_util.h"
#include "utf8_hint.h"

namespace starcz::tool {

std::string missing_file_problem(const std::string& path) {
  return path + " is missing from the package";
}

std::string left_over_problem(const std::string& path) {
  return printable(path) + " is a backup or editor left-over: remove it from the package";
}

namespace {

struct Report {
  std::string text;
  std::vector<std::string> problems;

  void line(const std::string& s = "") { text += s + "\n"; }
  void problem(const std::string& s) {
    problems.push_back(s);
    line("  PROBLEM: " + s);
  }
};

std::string fmt(const char* format, std::int64_t a, std::int64_t b = 0, std::int64_t c = 0) {
  char buf[300];
  std::snprintf(buf, sizeof buf, format, a, b, c);
  return buf;
}

std::string indent(const std::string& text) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    out += "  " + text.substr(start, end - start) + "\n";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

void report_archive(Report& r, const ArchiveView& view, const InstallPlan& plan,
                    const std::vector<DataFile>& data_files) {
  r.line(fmt("Game archive data/star.dat: %" PRId64 " bytes, %" PRId64 " entries, %" PRId64 " placeholders",
             view.archive_size, static_cast<std::int64_t>(view.entries),
             static_cast<std::int64_t>(view.placeholders)));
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
      rows.push_back({printable(rep.file), std::to_string(rep.size),
                      rep.old_length < 0 ? "-" : std::to_string(rep.old_length), slots});
    }
    r.text += indent(format_table(rows, {false, true, true, false}));
  }
  std::vector<Unmatched> unmatched;
  for (const Unmatched& u : plan.unmatched) {
    if (!is_left_over(u.file)) unmatched.push_back(u);  // reported as a left-over already
  }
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
  if (plan.too_large_at >= 0) {
    r.problem(fmt("the entries before slot %" PRId64 " hold %" PRId64
                  " bytes: the offset does not fit the 24-bit limit (16777215); the install would stop "
                  "with \"Archive too large\"",
                  plan.too_large_at, plan.too_large_total));
  } else if (plan.missing.empty() && plan.bad_slots.empty()) {
    r.line(fmt("  %" PRId64 " bytes (%" PRId64 " bytes of entries); the last slot's offset %" PRId64
               " fits the 24-bit limit (16777215)",
               plan.archive_size(), plan.entry_bytes, plan.last_offset));
  }
}

// The patch check of the list against the game's executable, if both are there.
std::optional<PatchCheck> report_patches(files::FileSystem& fs, Report& r, const std::string& list_path,
                                         const std::string& exe_path) {
  r.line("Patch list alone/star.txt against star.exe:");
  const bool have_list = fs.file_exists(list_path);
  const bool have_exe = fs.file_exists(exe_path);
  if (!have_list) r.problem(missing_file_problem("alone/star.txt"));
  if (!have_exe) r.problem("star.exe is missing from the game folder");
  if (!have_list || !have_exe) return std::nullopt;
  std::vector<std::uint8_t> exe = about(exe_path, [&] { return read_whole_file(fs, exe_path); });
  const PatchCheck check = about(list_path, [&] {
    files::File list = fs.open_text(list_path);
    return check_patch_list(list, exe);
  });
  r.text += indent(format_patch_check(check));
  if (check.ok()) return check;
  std::size_t failing = 0;
  for (const PatchResult& p : check.patches) failing += p.ok() ? 0 : 1;
  if (check.list_error) {
    r.problem("alone/star.txt line " + std::to_string(check.list_error->line) + ": " +
              check.list_error->text);
  }
  if (failing > 0) {
    r.problem(std::to_string(failing) + " of " + std::to_string(check.patches.size()) +
              " patches do not apply fully to star.exe");
  }
  return check;
}

bool every_patch_applied(const PatchCheck& check) {
  if (!check.ok()) return false;
  for (const PatchResult& p : check.patches) {
    if (p.status != PatchStatus::AlreadyApplied) return false;
  }
  return true;
}

void report_extras(files::FileSystem& fs, Report& r, const std::string& package) {
  std::string present;
  for (const char* name : kExtraFiles) {
    if (fs.file_exists(package + "alone" + fs.separator() + name)) {
      present += std::string(present.empty() ? "" : ", ") + name;
    } else {
      r.problem(missing_file_problem(std::string("alone/") + name));
    }
  }
  r.line("  present: " + (present.empty() ? std::string("none") : present));
}

// The package's data/ files with their sizes; false when it cannot be read.
bool read_data_folder(files::FileSystem& fs, Report& r, const std::string& data_dir,
                      std::vector<DataFile>& data_files) {
  std::vector<std::string> names;
  try {
    names = fs.list_plain_files(data_dir);
    for (const std::string& name : names) {
      const std::int64_t size = about(data_dir + name, [&] { return fs.open_text(data_dir + name).size(); });
      data_files.push_back({name, size});
    }
  } catch (const EInOutError& e) {
    r.problem(std::string("the package has no readable data/ folder (") + e.what() +
              "): the install would stop at the unpacking");
    return false;
  } catch (const ToolError& e) {
    r.problem(std::string("cannot read ") + e.what());
    return false;
  }
  if (names.empty()) r.problem(kEmptyDataProblem);
  for (const std::string& name : find_left_overs(fs, data_dir, names))
    r.problem(left_over_problem("data/" + name));
  return true;
}

}  // namespace

PackageCheck check_package(files::FileSystem& fs, const std::string& package_dir,
                           const std::string& game_dir) {
  const std::string package = as_folder(fs, package_dir);
  const std::string game = as_folder(fs, game_dir);
  const char sep = fs.separator();
  Report r;
  r.line("Package: " + package);
  r.line("Game:    " + game);
  r.line();

  const std::string archive_path = game + "data" + sep + "star.dat";
  const std::string data_dir = package + "data" + sep;
  std::vector<DataFile> data_files;
  const bool have_data = read_data_folder(fs, r, data_dir, data_files);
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

  PackageCheck result;
  std::optional<PatchCheck> patches;
  try {
    patches = report_patches(fs, r, package + "alone" + sep + "star.txt", game + "star.exe");
  } catch (const ToolError& e) {
    r.problem(std::string("cannot read ") + e.what());
  }
  if (patches) {
    for (const PatchResult& p : patches->patches) {
      if (p.utf8) result.warnings.push_back(utf8_warning(p.position));
    }
  }
  r.line();

  r.line("Extra files in alone/:");
  report_extras(fs, r, package);
  r.line();

  result.already_installed = files_installed && patches && every_patch_applied(*patches);
  if (result.already_installed) {
    r.line(
        "Information: the game already holds this translation: every patch is already applied and every "
        "entry the package replaces already equals its file in data/.");
    r.line();
  }
  if (r.problems.empty()) {
    r.line("Result: the package is complete and every patch applies.");
  } else {
    r.line("Result: " + std::to_string(r.problems.size()) +
           (r.problems.size() == 1 ? " problem:" : " problems:"));
    for (const std::string& p : r.problems) r.line("  - " + p);
  }
  result.report = r.text;
  result.problems = r.problems;
  return result;
}

int run_package_check(files::FileSystem& fs, const std::string& package_dir, const std::string& game_dir,
                      Printed& printed) {
  const PackageCheck check = check_package(fs, package_dir, game_dir);
  printed.out += check.report;
  for (const std::string& w : check.warnings) printed.err += w + "\n";
  return check.status();
}

}  // namespace starcz::tool
