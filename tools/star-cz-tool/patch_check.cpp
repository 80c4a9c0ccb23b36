// patch check: every patch of a list against an executable, in memory.
#include "patch_check.h"

#include <cinttypes>
#include <cstdio>

#include "commands.h"
#include "list_form.h"
#include "tool_util.h"
#include "utf8_hint.h"

namespace starcz::tool {
namespace {

// Runs a patch list against a copy of the executable in memory and sorts each patch by what its
// bytes meet. check_patch_list reads the patches one after another, lets walk_patch compare and
// replace, adds the form findings and keeps the figures. write_patch_check turns the results into
// table rows as they come, while format_patch_check needs a check that kept its patches.
// run_patch_check is the command on top, which also lets the list's line ends decide the exit
// status.
PatchResult walk_patch(const Patch& patch, std::vector<std::uint8_t>& exe) {
  PatchResult r;
  r.line = patch.line;
  r.position = patch.position;
  r.length = patch.replacement.size();
  r.expected_length = patch.expected.size();
  // Both early returns leave exe untouched and the byte counts at 0.
  if (patch.position <= 0) {
    r.status = PatchStatus::BeforeStart;
    return r;
  }
  if (patch.replacement.empty()) {
    r.status = PatchStatus::Empty;
    return r;
  }
  // Positions count from 1, so position 1 is offset 0. The sum with i is made in 64 bits, because
  // a position near the 32-bit limit plus the length would overflow.
  const std::int64_t start = std::int64_t{patch.position} - 1;
  std::size_t now_replacement = 0;  // bytes that hold the replacement before the patch
  for (std::size_t i = 0; i < r.length; ++i) {
    const std::int64_t at = start + static_cast<std::int64_t>(i);
    // Tested byte by byte, so the bytes before the end have been replaced by then and later
    // patches meet them that way.
    if (at >= static_cast<std::int64_t>(exe.size())) {
      r.status = PatchStatus::PastEnd;
      return r;
    }
    std::uint8_t& b = exe[static_cast<std::size_t>(at)];
    const std::uint8_t rep = static_cast<std::uint8_t>(patch.replacement[i]);
    // A byte without an expected counterpart counts as a mismatch.
    const bool matches = i < patch.expected.size() && b == static_cast<std::uint8_t>(patch.expected[i]);
    // Must come before b is overwritten below; afterwards every matching byte would count as
    // already replaced.
    if (b == rep) ++now_replacement;
    // The expected byte is tried first: where expected and replacement are the same byte, it
    // counts as matching and not as in_place.
    if (matches) {
      ++r.matching;
      b = rep;
    } else if (b == rep) {
      ++r.in_place;
    } else if (r.first_difference < 0) {
      // Only the first byte that is neither expected nor replaced is kept.
      r.first_difference = at;
      r.found = b;
      r.wanted = i < patch.expected.size() ? static_cast<std::uint8_t>(patch.expected[i]) : -1;
    }
  }
  // Take expected "XY" and replacement "AB". "XY" and "XB" apply: no byte is foreign and not all
  // are replaced yet. "AB" has now_replacement 2 of 2 and is already applied, "XQ" matches 1 and
  // applies partly, "QQ" matches none. If expected and replacement are equal and stand there, the
  // first test wins and the patch applies.
  if (r.matching == r.length || (now_replacement != r.length && r.first_difference < 0)) {
    r.status = PatchStatus::Applies;
  } else if (now_replacement == r.length) {
    r.status = PatchStatus::AlreadyApplied;
  } else if (r.matching > 0) {
    r.status = PatchStatus::Partly;
  } else {
    r.status = PatchStatus::NotAtAll;
  }
  return r;
}

// 0x4C 'L'
std::string byte_text(std::uint8_t b) {
  char buf[16];
  // Shows the character only for printable ASCII, 32 to 126; a control byte would upset the table.
  if (b >= 32 && b < 127) {
    std::snprintf(buf, sizeof buf, "0x%02X '%c'", b, b);
  } else {
    std::snprintf(buf, sizeof buf, "0x%02X", b);
  }
  return buf;
}

}  // namespace

std::string patch_result_text(const PatchResult& r) {
  // A wrong form outranks the status, just as in count, so row and summary agree.
  if (!r.form_problem.empty()) return "ERROR " + r.form_problem;
  char buf[200];
  std::string text;
  switch (r.status) {
    case PatchStatus::Applies:
      text = "applies fully";
      // Bytes in place do not stop a patch from applying: with 1 of 4 replaced before, the text
      // ends in "(1 of 4 bytes already replaced)".
      if (r.in_place > 0) {
        std::snprintf(buf, sizeof buf, " (%zu of %zu bytes already replaced)", r.in_place, r.length);
        text += buf;
      }
      break;
    case PatchStatus::AlreadyApplied: text = "already applied"; break;
    case PatchStatus::Partly:
      std::snprintf(buf, sizeof buf, "applies partly: %zu of %zu bytes", r.matching, r.length);
      text = buf;
      break;
    case PatchStatus::NotAtAll:
      std::snprintf(buf, sizeof buf, "does not apply: 0 of %zu bytes", r.length);
      text = buf;
      break;
    case PatchStatus::PastEnd:
      text =
          "ERROR runs past the end of the executable: the install would stop here with "
          "\"Read beyond end of file\"";
      break;
    case PatchStatus::Empty:
    case PatchStatus::BeforeStart: break;  // the form check names these
  }
  // A patch past the end may have a first difference too, but its text is about the end alone.
  if (r.first_difference >= 0 && (r.status == PatchStatus::Partly || r.status == PatchStatus::NotAtAll)) {
    // Adds 1 to the offset to give a position as the list counts them.
    std::snprintf(buf, sizeof buf, "; first difference at position %" PRId64 ": found %s",
                  r.first_difference + 1, byte_text(r.found).c_str());
    text += buf;
    text +=
        r.wanted < 0 ? ", expected nothing" : ", expected " + byte_text(static_cast<std::uint8_t>(r.wanted));
  }
  return text;
}

namespace {

std::vector<std::string> row_of(const PatchResult& p) {
  return {std::to_string(p.line), std::to_string(p.position), std::to_string(p.length), patch_result_text(p)};
}

// A list error has no patch behind it, so position and length get dashes.
std::vector<std::string> row_of(const ListError& e) {
  return {std::to_string(e.line), "-", "-", "ERROR " + e.text};
}

const std::vector<std::string> kHeader = {"LINE", "POSITION", "BYTES", "RESULT"};
const std::vector<bool> kRight = {true, true, true, false};

// failing is counted beside the other figures, not as one of them: a partly applying patch adds to
// failing and to partly, one past the end to failing and to errors. The five other figures add up
// to count, except that a list error adds to errors without being a patch.
void count(PatchCheck& check, const PatchResult& p) {
  ++check.count;
  if (!p.ok()) ++check.failing;
  // A patch whose form is wrong is an error whatever the bytes it meets.
  if (!p.form_problem.empty()) {
    ++check.errors;
    return;
  }
  switch (p.status) {
    case PatchStatus::Applies: ++check.fully; break;
    case PatchStatus::AlreadyApplied: ++check.already; break;
    case PatchStatus::Partly: ++check.partly; break;
    case PatchStatus::NotAtAll: ++check.none; break;
    default: ++check.errors; break;
  }
}

// list_ok brings in what the check itself cannot know, such as a lone LF in the list.
std::string verdict(const PatchCheck& check, bool list_ok = true) {
  return summary_line(check) + "\n" +
         (check.ok() && list_ok ? "Every patch applies.\n" : "Problems found.\n");
}

}  // namespace

// The status alone is not enough. With expected "X" and replacement "AB" over the bytes "XB" the
// walk says Applies, but the lengths 1 and 2 differ and the patch fails.
bool PatchResult::ok() const {
  return (status == PatchStatus::Applies || status == PatchStatus::AlreadyApplied) &&
         expected_length == length;
}

// Applies also covers patches with bytes in place, where the expected text is not what stood
// there; hence the test that matching covers the whole length.
bool PatchResult::matches_fully() const {
  return status == PatchStatus::Applies && matching == length && expected_length == length;
}

PatchCheck check_patch_list(files::File& list, std::vector<std::uint8_t>& exe, const PatchSink& each) {
  PatchCheck check;
  PatchListReader reader(list);
  while (!reader.at_end()) {
    Patch patch;
    bool blank_tail = false;
    try {
      patch = next_patch(reader, blank_tail);
    } catch (const InvalidPosition& e) {
      // The installer stops here too; what follows is not read.
      check.list_error = ListError{e.line(), kInvalidPositionText};
      ++check.errors;
      break;
    }
    // A patch is walked even when its form is wrong, so that the patches after it meet the bytes
    // it leaves.
    PatchResult result = walk_patch(patch, exe);
    result.blank_tail = blank_tail;
    // Tested first, so a list that ended while looking for a position is named as that and not by
    // some other fault of form.
    if (blank_tail) {
      result.form_problem = kBlankTailText;
    } else if (auto why = patch_form_problem(patch)) {
      result.form_problem = std::move(*why);
    }
    result.utf8 = looks_like_utf8(patch.replacement);
    count(check, result);
    if (each) {
      each(result);
    } else {
      check.patches.push_back(result);
    }
  }
  return check;
}

std::string summary_line(const PatchCheck& check) {
  char buf[200];
  std::snprintf(buf, sizeof buf,
                "%zu patches: %zu apply fully, %zu already applied, %zu apply partly, %zu do not apply, "
                "%zu errors",
                check.count, check.fully, check.already, check.partly, check.none, check.errors);
  return buf;
}

std::string format_patch_check(const PatchCheck& check) {
  std::vector<std::vector<std::string>> rows = {kHeader};
  for (const PatchResult& p : check.patches) rows.push_back(row_of(p));
  if (check.list_error) rows.push_back(row_of(*check.list_error));
  return format_table(rows, kRight) + verdict(check);
}

PatchCheck write_patch_check(files::File& list, std::vector<std::uint8_t>& exe, Printed& printed,
                             const std::string& indent, const PatchSink& each, bool warn, bool list_ok) {
  // Each text handed in must end in a line feed. Without one end is npos, end + 1 wraps round to 0
  // and the loop would start over without end.
  const auto emit = [&](const std::string& lines) {
    std::size_t start = 0;
    while (start < lines.size()) {
      const std::size_t end = lines.find('\n', start);
      printed.out += indent + lines.substr(start, end + 1 - start);
      start = end + 1;
    }
    printed.pass();
  };
  TableWriter table(kRight, emit);
  table.row(kHeader);
  // Passing a sink means that the returned check holds the figures but no patches.
  PatchCheck check = check_patch_list(list, exe, [&](const PatchResult& p) {
    table.row(row_of(p));
    if (warn && p.utf8) printed.err += utf8_warning(p.position) + "\n";
    if (each) each(p);
  });
  if (check.list_error) table.row(row_of(*check.list_error));
  table.finish();
  emit(verdict(check, list_ok));
  return check;
}

int run_patch_check(files::FileSystem& fs, const std::string& list_path, const std::string& exe_path,
                    Printed& printed) {
  std::vector<std::uint8_t> exe = about(exe_path, [&] { return read_whole_file(fs, exe_path); });
  // With an LF alone the reader takes lines apart where the translator's
  // editor shows none, and the table alone would not say why.
  const LineEnds ends = about(list_path, [&] { return check_line_ends(fs, list_path); });
  // Relies on problems holding at least one line whenever lone_lf is set.
  if (ends.lone_lf) printed.out += "ERROR " + ends.problems.front() + "\n";
  const PatchCheck check = about(list_path, [&] {
    files::File list = fs.open_text(list_path);
    return write_patch_check(list, exe, printed, "", {}, true, !ends.lone_lf);
  });
  // A lone LF fails the command even when every patch applies.
  return check.ok() && !ends.lone_lf ? 0 : 1;
}

}  // namespace starcz::tool
