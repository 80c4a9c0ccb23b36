// patch make: compares two executables and writes one patch per changed run.
#include "patch_make.h"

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

namespace starcz::tool {
namespace {

constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kEndOfList = 26;

bool unlistable(std::uint8_t b) {
  return b == kCr || b == kEndOfList;
}

struct Run {
  std::size_t begin;
  std::size_t end;  // one past the last changed byte
};

}  // namespace

MadeList make_patch_list(const std::vector<std::uint8_t>& original,
                         const std::vector<std::uint8_t>& translated, std::size_t merge_gap) {
  if (original.size() != translated.size()) {
    throw ToolError("the files differ in size (" + std::to_string(original.size()) + " and " +
                    std::to_string(translated.size()) +
                    " bytes): a patch list cannot change the size of the executable");
  }
  MadeList made;
  std::vector<Run> runs;
  for (std::size_t i = 0; i < original.size(); ++i) {
    if (original[i] == translated[i]) continue;
    ++made.changed_bytes;
    if (unlistable(original[i]) || unlistable(translated[i])) {
      made.unlistable.push_back({static_cast<std::int64_t>(i), original[i], translated[i]});
    }
    // Join the previous run when the equal bytes between can stand in a text.
    bool join = false;
    if (!runs.empty() && i - runs.back().end <= merge_gap) {
      join = true;
      for (std::size_t g = runs.back().end; g < i; ++g) join = join && !unlistable(original[g]);
    }
    if (join) {
      runs.back().end = i + 1;
    } else {
      runs.push_back({i, i + 1});
    }
  }
  if (!made.unlistable.empty()) return made;

  for (const Run& run : runs) {
    if (run.begin + 1 > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      throw ToolError("a change at offset " + std::to_string(run.begin) +
                      " lies beyond the largest position a list can hold (2147483647)");
    }
    const auto* o = reinterpret_cast<const char*>(original.data());
    const auto* t = reinterpret_cast<const char*>(translated.data());
    made.text += std::to_string(run.begin + 1) + "\r\n";
    made.text.append(t + run.begin, run.end - run.begin).append("\r\n");
    made.text.append(o + run.begin, run.end - run.begin).append("\r\n");
  }
  made.patches = runs.size();
  return made;
}

}  // namespace starcz::tool

// The command: the list is written only after the patcher's own reader has
// read it back and it turned ORIGINAL into TRANSLATED in memory.

namespace starcz::tool {
namespace {

std::string temp_folder() {
  for (const char* name : {"TMPDIR", "TEMP", "TMP"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return as_folder(value);
  }
  return "/tmp/";
}

// Reads the written list back from the start and applies it in memory.
bool reproduces(files::File& list, const std::vector<std::uint8_t>& original,
                const std::vector<std::uint8_t>& translated) {
  list.seek(0);
  std::vector<std::uint8_t> exe = original;
  const PatchCheck check = check_patch_list(list, exe);
  for (const PatchResult& p : check.patches) {
    if (p.status != PatchStatus::Applies) return false;
  }
  return !check.list_error && exe == translated;
}

}  // namespace

int run_patch_make(const std::string& original_path, const std::string& translated_path,
                   const std::string& output) {
  const std::vector<std::uint8_t> original =
      about(original_path, [&] { return read_whole_file(original_path); });
  const std::vector<std::uint8_t> translated =
      about(translated_path, [&] { return read_whole_file(translated_path); });
  const MadeList made = make_patch_list(original, translated);
  if (!made.unlistable.empty()) {
    std::fprintf(stderr,
                 "star-cz-tool: %zu changed %s cannot stand in a patch list (a text cannot hold byte 13 "
                 "or 26); no list written:\n",
                 made.unlistable.size(), made.unlistable.size() == 1 ? "byte" : "bytes");
    for (const UnlistableByte& u : made.unlistable) {
      std::fprintf(stderr,
                   "  offset %" PRId64 " (0x%" PRIX64 ", position %" PRId64
                   "): original 0x%02X, translated 0x%02X\n",
                   u.offset, static_cast<std::uint64_t>(u.offset), u.offset + 1, u.original, u.translated);
    }
    return 1;
  }

  const std::string target =
      output.empty() ? temp_folder() + "star-cz-tool-" + std::to_string(std::random_device{}()) + ".txt"
                     : output;
  files::PendingFile pending(files::native(), target);
  pending.file().write(made.text.data(), made.text.size());
  if (!reproduces(pending.file(), original, translated)) {
    std::fprintf(stderr, "star-cz-tool: the list read back does not reproduce %s; no list written\n",
                 translated_path.c_str());
    return 1;
  }
  if (output.empty()) {
    write_out(stdout, made.text);  // the scratch file goes with pending
  } else {
    pending.commit();
  }
  std::fprintf(stderr, "%zu patches, %zu changed bytes%s\n", made.patches, made.changed_bytes,
               made.patches == 0 ? " (the files are equal: the list is empty)" : "");
  return 0;
}

}  // namespace starcz::tool
