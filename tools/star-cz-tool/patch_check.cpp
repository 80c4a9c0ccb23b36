// patch check: every patch of a list against an executable, in memory.
#include "patch_check.h"

#include <cinttypes>
#include <cstdio>

#include "commands.h"
#include "tool_util.h"
#include "utf8_hint.h"

namespace starcz::tool {
namespace {

PatchResult walk_patch(const Patch& patch, std::vector<std::uint8_t>& exe) {
  PatchResult r;
  r.line = patch.line;
  r.position = patch.position;
  r.length = patch.replacement.size();
  r.expected_length = patch.expected.size();
  if (patch.position <= 0) {
    r.status = PatchStatus::BeforeStart;
    return r;
  }
  if (patch.replacement.empty()) {
    r.status = PatchStatus::Empty;
    return r;
  }
  const std::int64_t start = std::int64_t{patch.position} - 1;
  std::size_t now_replacement = 0;  // bytes that hold the replacement before the patch
  for (std::size_t i = 0; i < r.length; ++i) {
    const std::int64_t at = start + static_cast<std::int64_t>(i);
    if (at >= static_cast<std::int64_t>(exe.size())) {
      r.status = PatchStatus::PastEnd;
      return r;
    }
    std::uint8_t& b = exe[static_cast<std::size_t>(at)];
    const std::uint8_t rep = static_cast<std::uint8_t>(patch.replacement[i]);
    // A byte without an expected counterpart counts as a mismatch.
    const bool matches = i < patch.expected.size() && b == static_cast<std::uint8_t>(patch.expected[i]);
    if (b == rep) ++now_replacement;
    if (matches) {
      ++r.matching;
      b = rep;
    } else if (b == rep) {
      ++r.in_place;
    } else if (r.first_difference < 0) {
      r.first_difference = at;
      r.found = b;
      r.wanted = i < patch.expected.size() ? static_cast<std::uint8_t>(patch.expected[i]) : -1;
    }
  }
  if (r.matching == r.length) {
    r.status = PatchStatus::Applies;
  } else if (now_replacement == r.length) {
    r.status = PatchStatus::AlreadyApplied;
  } else if (r.first_difference < 0) {
    r.status = PatchStatus::Applies;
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
  if (b >= 32 && b < 127) {
    std::snprintf(buf, sizeof buf, "0x%02X '%c'", b, b);
  } else {
    std::snprintf(buf, sizeof buf, "0x%02X", b);
  }
  return buf;
}

std::string describe(const PatchResult& r) {
  char buf[200];
  std::string text;
  switch (r.status) {
    case PatchStatus::Applies:
      text = "applies fully";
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
    case PatchStatus::Empty:
      text = "ERROR empty replacement text, nothing to patch (a list with LF-only line ends reads like this)";
      break;
    case PatchStatus::BeforeStart:
      text = r.blank_tail
                 ? "ERROR blank lines after the last patch: the install would stop here with an I/O error"
                 : "ERROR position before the first byte: the install would stop here with an I/O error";
      break;
    case PatchStatus::PastEnd:
      text =
          "ERROR runs past the end of the executable: the install would stop here with "
          "\"Read beyond end of file\"";
      break;
  }
  if (r.first_difference >= 0 && (r.status == PatchStatus::Partly || r.status == PatchStatus::NotAtAll)) {
    std::snprintf(buf, sizeof buf, "; first difference at position %" PRId64 ": found %s",
                  r.first_difference + 1, byte_text(r.found).c_str());
    text += buf;
    text +=
        r.wanted < 0 ? ", expected nothing" : ", expected " + byte_text(static_cast<std::uint8_t>(r.wanted));
  }
  if (r.status != PatchStatus::BeforeStart && r.expected_length != r.length) {
    std::snprintf(buf, sizeof buf, "; ERROR expected text has %zu bytes, replacement %zu", r.expected_length,
                  r.length);
    text += buf;
  }
  return text;
}

}  // namespace

bool PatchResult::ok() const {
  return (status == PatchStatus::Applies || status == PatchStatus::AlreadyApplied) &&
         expected_length == length;
}

bool PatchCheck::ok() const {
  if (list_error) return false;
  for (const PatchResult& p : patches) {
    if (!p.ok()) return false;
  }
  return true;
}

PatchCheck check_patch_list(files::File& list, std::vector<std::uint8_t>& exe) {
  PatchCheck check;
  PatchListReader reader(list);
  while (!reader.at_end()) {
    Patch patch;
    try {
      patch = reader.next();
    } catch (const InvalidPosition& e) {
      // The installer stops here too; what follows is not read.
      check.list_error = ListError{e.line(),
                                   "invalid position number: the install would stop here with "
                                   "\"Invalid numeric input\""};
      break;
    }
    PatchResult result = walk_patch(patch, exe);
    result.blank_tail =
        patch.position == 0 && patch.replacement.empty() && patch.expected.empty() && reader.at_end();
    result.utf8 = looks_like_utf8(patch.replacement);
    check.patches.push_back(result);
  }
  return check;
}

std::string summary_line(const PatchCheck& check) {
  std::size_t fully = 0, already = 0, partly = 0, none = 0, errors = 0;
  for (const PatchResult& p : check.patches) {
    switch (p.status) {
      case PatchStatus::Applies: ++fully; break;
      case PatchStatus::AlreadyApplied: ++already; break;
      case PatchStatus::Partly: ++partly; break;
      case PatchStatus::NotAtAll: ++none; break;
      default: ++errors; break;
    }
    if (p.expected_length != p.length && p.status != PatchStatus::BeforeStart) ++errors;
  }
  if (check.list_error) ++errors;
  char buf[200];
  std::snprintf(buf, sizeof buf,
                "%zu patches: %zu apply fully, %zu already applied, %zu apply partly, %zu do not apply, "
                "%zu errors",
                check.patches.size(), fully, already, partly, none, errors);
  return buf;
}

std::string format_patch_check(const PatchCheck& check) {
  std::vector<std::vector<std::string>> rows = {{"LINE", "POSITION", "BYTES", "RESULT"}};
  for (const PatchResult& p : check.patches) {
    rows.push_back(
        {std::to_string(p.line), std::to_string(p.position), std::to_string(p.length), describe(p)});
  }
  if (check.list_error) {
    rows.push_back({std::to_string(check.list_error->line), "-", "-", "ERROR " + check.list_error->text});
  }
  std::string out = format_table(rows, {true, true, true, false});
  out += summary_line(check) + "\n";
  out += check.ok() ? "Every patch applies.\n" : "Problems found.\n";
  return out;
}

std::string utf8_warnings(const PatchCheck& check) {
  std::string out;
  for (const PatchResult& p : check.patches) {
    if (p.utf8) out += utf8_warning(p.position) + "\n";
  }
  return out;
}

int run_patch_check(files::FileSystem& fs, const std::string& list_path, const std::string& exe_path,
                    Printed& printed) {
  std::vector<std::uint8_t> exe = about(exe_path, [&] { return read_whole_file(fs, exe_path); });
  const PatchCheck check = about(list_path, [&] {
    files::File list = fs.open_text(list_path);
    return check_patch_list(list, exe);
  });
  printed.out += format_patch_check(check);
  printed.err += utf8_warnings(check);
  return check.ok() ? 0 : 1;
}

}  // namespace starcz::tool
