// patch make: compares two executables and writes one patch per changed run.
#include "patch_make.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>

#include "commands.h"
#include "files/files.h"
#include "patch_check.h"
#include "tool_util.h"
#include "utf8_hint.h"

namespace starcz::tool {
namespace {

// Turns the differences between two executables of equal size into the text of a patch list and
// proves the text before handing it over. make_patch_list gathers the changed bytes into runs and,
// beside them, those no list can carry; if there are any of these, it makes no text.
// run_patch_make puts the text into a pending file, has reproduces replay it on the original, and
// then either commits the file or prints the text. Messages go to err, so out carries the list
// alone.
constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kEndOfList = 26;

bool unlistable(std::uint8_t b) {
  return b == kCr || b == kEndOfList;
}

// A half-open range of 0-based offsets: a single changed byte at offset 10 is begin 10, end 11.
struct Run {
  std::size_t begin;
  std::size_t end;  // one past the last changed byte
};

// "offset 12288 (0x3000, position 12289)"
std::string offset_text(std::int64_t offset) {
  char buf[100];
  // The hexadecimal format takes an unsigned number, hence the cast; the position is the offset
  // plus 1.
  std::snprintf(buf, sizeof buf, "offset %" PRId64 " (0x%" PRIX64 ", position %" PRId64 ")", offset,
                static_cast<std::uint64_t>(offset), offset + 1);
  return buf;
}

// Where two files of different sizes first differ: the shorter one may end there.
std::size_t first_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  // If one file is the beginning of the other, the result is the shorter size: 5 for sizes 5 and
  // 8.
  const std::size_t common = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i < common && a[i] == b[i]) ++i;
  return i;
}

}  // namespace

MadeList make_patch_list(const std::vector<std::uint8_t>& original,
                         const std::vector<std::uint8_t>& translated, std::size_t merge_gap) {
  // The loop below reads translated by the indexes of original, so it needs equal sizes.
  if (original.size() != translated.size()) {
    throw ToolError("the files differ in size (" + std::to_string(original.size()) + " and " +
                    std::to_string(translated.size()) + " bytes) and first differ at " +
                    offset_text(static_cast<std::int64_t>(first_difference(original, translated))) +
                    ": a patch list cannot change the size of the executable");
  }
  MadeList made;
  std::vector<Run> runs;
  for (std::size_t i = 0; i < original.size(); ++i) {
    if (original[i] == translated[i]) continue;
    // Counts bytes that really differ; equal bytes taken into a joined run are not among them.
    ++made.changed_bytes;
    // Both sides are tested, as both become texts in the list. The loop goes on, so that the
    // caller can name every such byte at once.
    if (unlistable(original[i]) || unlistable(translated[i])) {
      made.unlistable.push_back({static_cast<std::int64_t>(i), original[i], translated[i]});
    }
    // Join the previous run when the equal bytes between can stand in a text.
    bool join = false;
    // The difference is the number of equal bytes between. With changes at offsets 10 and 13, end
    // is 11 and the gap 2: a merge_gap of 2 or more makes one run from 10 to 14, a smaller one
    // leaves two.
    if (!runs.empty() && i - runs.back().end <= merge_gap) {
      join = true;
      // Testing original is enough, because the bytes in the gap are the same in both files.
      for (std::size_t g = runs.back().end; g < i; ++g) join = join && !unlistable(original[g]);
    }
    if (join) {
      runs.back().end = i + 1;
    } else {
      runs.push_back({i, i + 1});
    }
  }
  // Returns with empty text and patches at 0, which looks like equal files; a caller must look at
  // unlistable first.
  if (!made.unlistable.empty()) return made;

  for (const Run& run : runs) {
    // A position is a 32-bit signed number in the reader, so a larger one could not be read back.
    if (run.begin + 1 > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      throw ToolError("a change at offset " + std::to_string(run.begin) +
                      " lies beyond the largest position a list can hold (2147483647)");
    }
    const auto* o = reinterpret_cast<const char*>(original.data());
    const auto* t = reinterpret_cast<const char*>(translated.data());
    // Three lines for each run: position, replacement, expected text. An "a" at offset 0 that
    // becomes "b" gives "1", "b", "a", each ended by CR LF.
    made.text += std::to_string(run.begin + 1) + "\r\n";
    made.text.append(t + run.begin, run.end - run.begin).append("\r\n");
    made.text.append(o + run.begin, run.end - run.begin).append("\r\n");
    if (looks_like_utf8(std::string(t + run.begin, run.end - run.begin))) {
      made.utf8_positions.push_back(static_cast<std::int64_t>(run.begin) + 1);
    }
  }
  made.patches = runs.size();
  return made;
}

}  // namespace starcz::tool

// The command: the list is written only after the patcher's own reader has
// read it back and it turned ORIGINAL into TRANSLATED in memory.

namespace starcz::tool {
namespace {

std::string temp_folder(files::FileSystem& fs) {
  for (const char* name : {"TMPDIR", "TEMP", "TMP"}) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as not set, and the next one is tried.
    if (value != nullptr && *value != '\0') return as_folder(fs, value);
  }
  return "/tmp/";
}

// Reads the written list back from the start and applies it in memory.
bool reproduces(files::File& list, const std::vector<std::uint8_t>& original,
                const std::vector<std::uint8_t>& translated) {
  // The list has just been written through this same file, so reading must go back to the start.
  list.seek(0);
  // A copy, since the check writes the replacements into it.
  std::vector<std::uint8_t> exe = original;
  const PatchCheck check = check_patch_list(list, exe);
  for (const PatchResult& p : check.patches) {
    // Stricter than PatchResult::ok: on the untouched original nothing may be applied already.
    if (p.status != PatchStatus::Applies) return false;
  }
  // The comparison of the whole result also catches a list that reads cleanly but changes too
  // little or too much.
  return !check.list_error && exe == translated;
}

}  // namespace

int run_patch_make(files::FileSystem& fs, const std::string& original_path,
                   const std::string& translated_path, const std::string& output, Printed& printed,
                   bool force) {
  // A list made by hand, or the only one of an earlier translation, must not
  // go without a word.
  if (!output.empty() && !force && (fs.file_exists(output) || fs.folder_exists(output))) {
    printed.err +=
        "star-cz-tool: " + output + " already exists: no list written; give --force to replace it\n";
    return 1;
  }
  const std::vector<std::uint8_t> original =
      about(original_path, [&] { return read_whole_file(fs, original_path); });
  const std::vector<std::uint8_t> translated =
      about(translated_path, [&] { return read_whole_file(fs, translated_path); });
  // Files of different sizes end here with a ToolError, before any file has been created.
  const MadeList made = make_patch_list(original, translated);
  if (!made.unlistable.empty()) {
    printed.err += "star-cz-tool: " + std::to_string(made.unlistable.size()) + " changed " +
                   (made.unlistable.size() == 1 ? "byte" : "bytes") +
                   " cannot stand in a patch list (a text cannot hold byte 13 or 26); no list written:\n";
    for (const UnlistableByte& u : made.unlistable) {
      char buf[100];
      std::snprintf(buf, sizeof buf, ": original 0x%02X, translated 0x%02X\n", u.original, u.translated);
      printed.err += "  " + offset_text(u.offset) + buf;
    }
    return 1;
  }

  // Without an output path the list still goes through a scratch file, because the reader needs a
  // file to read back. The random number keeps runs at the same time apart.
  const std::string target =
      output.empty() ? temp_folder(fs) + "star-cz-tool-" + std::to_string(std::random_device{}()) + ".txt"
                     : output;
  files::PendingFile pending(fs, target);
  pending.file().write(made.text.data(), made.text.size());
  // Must stand before commit and before the printing: a list that fails is left uncommitted and
  // nothing reaches out.
  if (!reproduces(pending.file(), original, translated)) {
    printed.err +=
        "star-cz-tool: the list read back does not reproduce " + translated_path + "; no list written\n";
    return 1;
  }
  if (output.empty()) {
    printed.out += made.text;  // the scratch file goes with pending
  } else {
    pending.commit();
  }
  for (const std::int64_t position : made.utf8_positions) printed.err += utf8_warning(position) + "\n";
  // Equal files are no error: the list is empty, the message says so and the status is 0.
  printed.err += std::to_string(made.patches) + " patches, " + std::to_string(made.changed_bytes) +
                 " changed bytes" + (made.patches == 0 ? " (the files are equal: the list is empty)" : "") +
                 "\n";
  return 0;
}

}  // namespace starcz::tool
