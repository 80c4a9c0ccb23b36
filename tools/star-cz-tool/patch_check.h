// The dry run of a patch list: each patch compared with the executable's
// bytes as the installer would compare them, nothing written to disk.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "files/files.h"
#include "patcher/patch_list.h"

namespace starcz::tool {

enum class PatchStatus {
  Applies,         // every byte holds the expected text (or already its replacement)
  AlreadyApplied,  // every byte holds the replacement
  Partly,          // some bytes hold the expected byte, others differ: only those are replaced
  NotAtAll,        // no byte holds the expected byte: nothing is replaced
  Empty,           // empty replacement: nothing to patch
  BeforeStart,     // position 0 or below: the install stops with an I/O error
  PastEnd,         // the range runs past the executable's end: the install stops
};

struct PatchResult {
  long line = 0;
  std::int32_t position = 0;
  std::size_t length = 0;  // of the replacement
  std::size_t expected_length = 0;
  PatchStatus status = PatchStatus::Applies;
  std::size_t matching = 0;            // bytes that hold the expected byte
  std::size_t in_place = 0;            // bytes that do not, but already hold the replacement
  std::int64_t first_difference = -1;  // 0-based offset of the first byte that is neither
  std::uint8_t found = 0;              // what stands there
  int wanted = -1;                     // the expected byte there, -1 when the expected text is too short
  bool blank_tail = false;             // the list ended while looking for a position
  bool utf8 = false;                   // the replacement looks like UTF-8 (a warning only)
  // What is wrong with the patch whatever star.exe holds, as the list's form
  // check says it (list_form.h); empty when nothing is.
  std::string form_problem;
  bool ok() const;
  // Every byte held the expected byte: writing the expected text back over
  // the replacement gives the executable as it was. A package that lists
  // the game versions it fits needs this of each patch on each version.
  bool matches_fully() const;
};

struct ListError {
  long line = 0;
  std::string text;
};

struct PatchCheck {
  std::vector<PatchResult> patches;     // kept only when no one takes them as they come
  std::optional<ListError> list_error;  // the reader stopped here
  // The figures of every patch, kept also when the patches are not.
  std::size_t count = 0, fully = 0, already = 0, partly = 0, none = 0, errors = 0, failing = 0;
  bool ok() const { return !list_error && failing == 0; }
  bool all_applied() const { return ok() && already == count; }
};

using PatchSink = std::function<void(const PatchResult&)>;

// Reads the list with the patcher's reader and walks each patch over exe as
// the installer's byte loop would, changing exe in memory only, so that later
// patches see what earlier ones left. A patch that stops the install is
// reported and the walk goes on with the next one. With `each`, every result
// goes there as it comes instead of into patches.
PatchCheck check_patch_list(files::File& list, std::vector<std::uint8_t>& exe, const PatchSink& each = {});

// The check written out as it runs: one line per patch (each after `indent`),
// a summary line, and the verdict (never "Every patch applies." without
// list_ok); with warn, "warning:" lines for texts that look like UTF-8 go to
// err. `each` sees every result too.
PatchCheck write_patch_check(files::File& list, std::vector<std::uint8_t>& exe, Printed& printed,
                             const std::string& indent, const PatchSink& each = {}, bool warn = true,
                             bool list_ok = true);

// What the check found of one patch: "applies partly: 3 of 4 bytes; ...";
// for a patch whose form is wrong, "ERROR " and what the form check says.
std::string patch_result_text(const PatchResult& result);

// One line per patch, a summary line, and the verdict, for kept patches.
std::string format_patch_check(const PatchCheck& check);
std::string summary_line(const PatchCheck& check);

}  // namespace starcz::tool
