// Reads the list with the patcher's own reader for the patches, and byte by
// byte for the line ends, which the reader takes in more forms than CR LF.
#include "list_form.h"

#include "tool_util.h"
#include "utf8_hint.h"

namespace starcz::tool {
namespace {

constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kLf = 10;
// The line-end scan stops at this byte, and whatever follows it is not looked at.
constexpr std::uint8_t kEndOfList = 26;

std::string line_text(long line) {
  return "line " + std::to_string(line) + ": ";
}

}  // namespace

// Returns the first reason only. Positions count from 1. The empty replacement is tested before
// the lengths, since two empty texts have equal lengths and would otherwise pass.
std::optional<std::string> patch_form_problem(const Patch& p) {
  if (p.position < 1) {
    return "position " + std::to_string(p.position) +
           " is before the first byte: the install would stop here with an I/O error";
  }
  if (p.replacement.empty()) return "the replacement text is empty: nothing to patch";
  if (p.replacement.size() != p.expected.size()) {
    return "the replacement has " + std::to_string(p.replacement.size()) + " bytes, the expected text " +
           std::to_string(p.expected.size()) + ": both texts must have the same length";
  }
  return std::nullopt;
}

// Tells blank lines after the last patch from a real patch. An all-empty patch with more list
// after it is no blank tail, and patch_form_problem then refuses its position 0.
Patch next_patch(PatchListReader& reader, bool& blank_tail) {
  // Taken before next() moves the reader on, so that a blank tail is reported at the line where it
  // begins.
  const long first = reader.line();
  Patch p = reader.next();
  blank_tail = p.position == 0 && p.replacement.empty() && p.expected.empty() && reader.at_end();
  if (blank_tail) p.line = first;
  return p;
}

LineEnds check_line_ends(files::FileSystem& fs, const std::string& path) {
  long line = 1;     // the line the next byte stands on
  // Needed because line has already moved on by the time a CR proves to be lone.
  long cr_line = 0;  // the line the last CR ended
  long first_lf = 0, first_cr = 0;
  std::size_t lone_lf = 0, lone_cr = 0;
  // Lives outside the read loop, so a CR LF pair split between two pieces still counts as a pair.
  bool after_cr = false;  // the byte before was a CR
  const auto lone_cr_seen = [&] {
    if (lone_cr++ == 0) first_cr = cr_line;
  };
  files::File file = fs.open_text(path);
  std::vector<std::uint8_t> piece(64 * 1024);
  bool ended = false;
  for (std::size_t n; !ended && (n = file.read_some(piece.data(), piece.size())) > 0;) {
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t b = piece[i];
      // Must run before cr_line is set below: in CR CR the second byte proves the first one lone,
      // and the first one's line is still wanted.
      if (after_cr && b != kLf) lone_cr_seen();
      if (b == kEndOfList) {
        ended = true;
        // A CR right before the end mark was counted just above; left set, the flag would make the
        // check after the loop count it again.
        after_cr = false;
        break;
      }
      if (b == kCr) {
        cr_line = line++;
      } else if (b == kLf && !after_cr) {
        if (lone_lf++ == 0) first_lf = line;
        ++line;
      }
      after_cr = b == kCr;
    }
  }
  // A CR that is the very last byte of the file has no byte after it to judge it by.
  if (after_cr) lone_cr_seen();
  file.close();
  LineEnds ends;
  ends.lone_lf = lone_lf > 0;
  if (lone_lf > 0) {
    ends.problems.push_back(line_text(first_lf) + "a line ends in LF without CR (" + std::to_string(lone_lf) +
                            " such line ends): the installer ends lines at CR only, so the LF would become "
                            "part of the texts; save the list with CR LF line ends");
  }
  if (lone_cr > 0) {
    ends.problems.push_back(line_text(first_cr) + "a line ends in CR without LF (" + std::to_string(lone_cr) +
                            " such line ends): save the list with CR LF line ends");
  }
  return ends;
}

// Reads the file twice, first for line ends and then for patches. Lone CRs are reported but do not
// keep the patches from being read.
ListForm check_list_form(files::FileSystem& fs, const std::string& path) {
  ListForm form;
  LineEnds ends = check_line_ends(fs, path);
  form.problems = std::move(ends.problems);
  form.lone_lf = ends.lone_lf;
  // With LF line ends every patch reads wrong; that one explanation says why.
  if (form.lone_lf) return form;

  files::File list = fs.open_text(path);
  PatchListReader reader(list);
  while (!reader.at_end()) {
    Patch p;
    bool blank_tail = false;
    try {
      p = next_patch(reader, blank_tail);
    } catch (const InvalidPosition& e) {
      form.problems.push_back(line_text(e.line()) + kInvalidPositionText);
      break;  // the installer reads no further
    }
    if (blank_tail) {
      form.problems.push_back(line_text(p.line) + kBlankTailText);
      break;
    }
    // Counts patches with a faulty form too, but neither a blank tail nor one whose position
    // cannot be read.
    ++form.patches;
    // Noted before the form is checked, so one patch can give both a UTF-8 warning and a problem.
    if (looks_like_utf8(p.replacement)) form.utf8.emplace_back(p.line, p.position);
    if (const auto why = patch_form_problem(p)) form.problems.push_back(line_text(p.line) + *why);
  }
  list.close();
  return form;
}

}  // namespace starcz::tool
