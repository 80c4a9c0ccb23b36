/*
 * Turns the text list of game versions into GameVersion records and back, and finds which listed
 * version a pair of game files belongs to. Parsing hands each line to a Reading, which gathers one
 * version at a time and checks it when the next version line or the end of the text closes it; the
 * first fault throws with its line number. Writing uses the same table of four file lines, then
 * parses its own output as a last check. Before a match, exe_digests and dat_digests choose from
 * the list what to take of the two files, so that match_game has digests it can compare.
 */
#include "game/game_versions.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "text/ascii.h"

namespace starcz {
namespace {

// The four file lines of a version, in the order they are written.
struct Slot {
  const char* keyword;
  const char* file;
  // A pointer to member, so that the reading and the writing reach the right one of the four
  // fingerprints through one table.
  Fingerprint GameVersion::*field;
};
constexpr const char* kExeName = "star.exe";
constexpr const char* kDatName = "data/star.dat";
constexpr std::string_view kPiecesWord = "pieces";
// The index here is also the index into Reading::have. A list may give the four lines in any
// order, since file_line looks each one up.
constexpr std::array<Slot, 4> kSlots = {{
    {"original", kExeName, &GameVersion::original_exe},
    {"original", kDatName, &GameVersion::original_dat},
    {"translated", kExeName, &GameVersion::translated_exe},
    {"translated", kDatName, &GameVersion::translated_dat},
}};

bool blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The next word of `rest` (empty when none), which is left after it.
std::string_view next_word(std::string_view& rest) {
  rest = trim(rest);
  // From "  original  star.exe 12" this takes "original" and leaves "  star.exe 12"; with nothing
  // but blanks, end stays 0 and the word is empty.
  std::size_t end = 0;
  while (end < rest.size() && !blank(rest[end])) ++end;
  const std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  return word;
}

// A piece of the file in a message: quoted, and cut when it is long.
std::string quoted(std::string_view s) {
  constexpr std::size_t kMost = 40;
  if (s.size() > kMost) return "\"" + std::string(s.substr(0, kMost)) + "...\"";
  return "\"" + std::string(s) + "\"";
}

std::string slot_name(const Slot& slot) {
  return std::string(slot.keyword) + " " + slot.file;
}

// A file name as a person may write it: either slash, any case.
bool names_file(std::string_view word, std::string_view file) {
  // Equal lengths also keep file[i] below within bounds.
  if (word.size() != file.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    // Only the word is folded, so `file` must itself be lower case with forward slashes, as
    // kExeName and kDatName are: "DATA\Star.dat" then matches.
    const char c = word[i] == '\\' ? '/' : text::lower_char(word[i]);
    if (c != file[i]) return false;
  }
  return true;
}

// Digits alone: a sign, a blank or a decimal point fails, and `size` is left untouched on failure.
bool parse_size(std::string_view word, std::int64_t& size) {
  if (word.empty()) return false;
  std::int64_t value = 0;
  for (const char c : word) {
    if (c < '0' || c > '9') return false;
    const int digit = c - '0';
    // Asked before the multiplication, as signed overflow is undefined. The maximum ends in 807:
    // with value 922337203685477580 a digit 7 still passes, while for 8 the bound falls to ...579
    // and the number is refused.
    if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return false;
    value = value * 10 + digit;
  }
  size = value;
  return true;
}

// Upper case is taken too (PowerShell's Get-FileHash prints it) and kept
// in lower case, as Fingerprint holds it.
bool parse_hex(std::string_view word, std::string& hex) {
  if (word.size() != 64) return false;
  for (const char c : word) {
    if (text::hex_value(c) < 0) return false;
  }
  hex = text::ascii_lower(word);
  return true;
}

// Stricter than parse_hex, which folds upper case: a digest written in upper case would read back
// as a different string.
bool is_lower_hex(std::string_view s) {
  if (s.size() != 64) return false;
  for (const char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// A label reads back as written: no blanks around it, no control characters.
const char* label_problem(std::string_view label) {
  // The text returned continues a message after the quoted label, hence its form without a
  // subject; null means the label is fine.
  if (label.empty()) return "is empty";
  if (blank(label.front()) || blank(label.back())) return "begins or ends with a blank";
  for (const char c : label) {
    // The cast matters where char is signed: the bytes of a UTF-8 letter would be negative there,
    // and so count as below 0x20. A tab inside the label is allowed.
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) return "holds a control character";
  }
  return nullptr;
}

// The state of one parse. `versions` and `lines` grow together and share their index; `have` and
// `open` speak of the last version only.
struct Reading {
  std::vector<GameVersion> versions;
  std::vector<long> lines;  // of each version's version line
  std::array<bool, 4> have{};
  bool open = false;  // a version is being read

  // Needs at least one version in the list; the callers make sure of it through `open` or by
  // adding one just before.
  GameVersion& current() { return versions.back(); }

  // Checks the version being read once all its lines are in.
  void close() {
    // Nothing is open at the first version line, or at the end of a list without versions.
    if (!open) return;
    open = false;
    const GameVersion& v = current();
    const long line = lines.back();
    for (std::size_t i = 0; i < kSlots.size(); ++i) {
      if (!have[i]) {
        throw GameVersionsError(
            line, "version " + quoted(v.label) + " lacks its " + slot_name(kSlots[i]) + " line");
      }
    }
    // One file may be the same in both, where the translation leaves it alone. With both the same,
    // match_game could not tell an installed game from an original one.
    if (same_file(v.translated_exe, v.original_exe) && same_file(v.translated_dat, v.original_dat)) {
      throw GameVersionsError(
          line, "version " + quoted(v.label) + ": its translated files are the same as its original ones");
    }
    // The same original files under two labels: the installer could not say which.
    for (std::size_t i = 0; i + 1 < versions.size(); ++i) {
      // Each version is held against those before it as it closes, so by the end every pair has
      // been compared. The loop stops short of the last entry, which is v itself.
      if (same_file(versions[i].original_exe, v.original_exe) &&
          same_file(versions[i].original_dat, v.original_dat)) {
        throw GameVersionsError(line, "version " + quoted(v.label) +
                                          " has the same original files as version " +
                                          quoted(versions[i].label) + " on line " + std::to_string(lines[i]));
      }
    }
  }

  void version_line(long line, std::string_view rest) {
    // The version before must be checked while it is still the last in the list and `have` still
    // describes it.
    close();
    const std::string_view label = trim(rest);
    if (label.empty()) throw GameVersionsError(line, "version line without a label");
    if (const char* problem = label_problem(label)) {
      throw GameVersionsError(line, "the label " + quoted(label) + " " + problem);
    }
    for (std::size_t i = 0; i < versions.size(); ++i) {
      // Compared byte for byte: "CD 1.04" and "cd 1.04" are two labels.
      if (versions[i].label == label) {
        throw GameVersionsError(
            line, "version " + quoted(label) + " is listed already, on line " + std::to_string(lines[i]));
      }
    }
    versions.push_back({});
    current().label = std::string(label);
    lines.push_back(line);
    have = {};
    open = true;
  }

  void file_line(long line, std::string_view keyword, std::string_view rest) {
    if (!open) throw GameVersionsError(line, std::string(keyword) + " line before any version line");
    const std::string_view file = next_word(rest);
    if (file.empty()) throw GameVersionsError(line, std::string(keyword) + " line without a file name");
    // The table's size stands for "not found". Both the keyword and the file must fit, as each
    // file name is in the table twice.
    std::size_t slot = kSlots.size();
    for (std::size_t i = 0; i < kSlots.size(); ++i) {
      if (keyword == kSlots[i].keyword && names_file(file, kSlots[i].file)) slot = i;
    }
    if (slot == kSlots.size()) {
      throw GameVersionsError(line, "unknown file " + quoted(file) + ": " + kExeName + " or " + kDatName);
    }
    const std::string name = slot_name(kSlots[slot]);
    if (have[slot]) {
      throw GameVersionsError(line, "a second " + name + " line for version " + quoted(current().label));
    }
    const std::string_view size = next_word(rest);
    if (size.empty()) throw GameVersionsError(line, name + " without its size");
    Fingerprint fingerprint;
    if (!parse_size(size, fingerprint.size)) {
      throw GameVersionsError(line,
                              "bad size " + quoted(size) + " of " + name + ": bytes, in decimal digits");
    }
    const std::string_view hex = next_word(rest);
    if (hex.empty()) throw GameVersionsError(line, name + " without its SHA-256");
    if (!parse_hex(hex, fingerprint.sha256)) {
      throw GameVersionsError(line, "bad SHA-256 " + quoted(hex) + " of " + name + " (" +
                                        std::to_string(hex.size()) + " characters): 64 hex digits");
    }
    // The pieces' digest, where the tool wrote it (docs/GAME_VERSIONS.md).
    std::string_view extra = next_word(rest);
    // Optional: without the word, the pieces' digest stays empty and same_file falls back on the
    // whole one. With the word but no digest after it, parse_hex gets an empty word and the line
    // is refused.
    if (extra == kPiecesWord) {
      const std::string_view pieces = next_word(rest);
      if (!parse_hex(pieces, fingerprint.pieces)) {
        throw GameVersionsError(line, "bad pieces' SHA-256 " + quoted(pieces) + " of " + name + " (" +
                                          std::to_string(pieces.size()) + " characters): 64 hex digits");
      }
      extra = next_word(rest);
    }
    if (!extra.empty()) {
      throw GameVersionsError(line, "unexpected " + quoted(extra) + " after the SHA-256 of " + name);
    }
    current().*kSlots[slot].field = std::move(fingerprint);
    have[slot] = true;
  }
};

}  // namespace

std::vector<GameVersion> parse_game_versions(std::string_view text) {
  // Notepad before Windows 10 saved UTF-8 with a byte-order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  Reading reading;
  long number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    // In a last line without LF, end is npos and substr takes all that is left.
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);

    std::string_view rest = trim(line);
    // Such lines are counted all the same, so the numbers in messages agree with an editor's. A #
    // further along a line starts no comment: it is part of a label, or an unexpected word.
    if (rest.empty() || rest.front() == '#') continue;
    const std::string_view keyword = next_word(rest);
    if (keyword == "version") {
      reading.version_line(number, rest);
    } else if (keyword == "original" || keyword == "translated") {
      reading.file_line(number, keyword, rest);
    } else {
      throw GameVersionsError(number,
                              "unknown keyword " + quoted(keyword) +
                                  ": a line begins with version, original or translated, or # for a comment");
    }
  }
  // No version line follows the last version, so it is checked here.
  reading.close();
  return std::move(reading.versions);
}

std::string format_game_versions(const std::vector<GameVersion>& versions) {
  std::string out =
      "# The game versions this translation fits (star-cz-tool package build --game).\r\n"
      "# Each: its label, then size and SHA-256 of the original and of the translated files,\r\n"
      "# and the SHA-256 of the SHA-256s of their 256 KiB pieces, which the installer takes faster.\r\n";
  for (const GameVersion& v : versions) {
    if (const char* problem = label_problem(v.label)) {
      throw std::invalid_argument("the label " + quoted(v.label) + " " + problem);
    }
    out += "\r\nversion " + v.label + "\r\n";
    for (const Slot& slot : kSlots) {
      const Fingerprint& f = v.*slot.field;
      // Checked before writing, so that the message can name the version and the slot at fault.
      if (f.size < 0 || !is_lower_hex(f.sha256) || (!f.pieces.empty() && !is_lower_hex(f.pieces))) {
        throw std::invalid_argument("version " + quoted(v.label) + ": " + slot_name(slot) +
                                    " needs a size of 0 or more and 64 lower-case hex digits");
      }
      out += slot_name(slot) + " " + std::to_string(f.size) + " " + f.sha256;
      if (!f.pieces.empty()) out.append(" ").append(kPiecesWord).append(" ").append(f.pieces);
      out += "\r\n";
    }
  }
  // What the checks above leave (two labels alike, the same files twice) the
  // reading finds: a list written is one that reads back.
  try {
    // The result is dropped: only whether it throws counts.
    parse_game_versions(out);
  } catch (const GameVersionsError& e) {
    throw std::invalid_argument(std::string("the list would not read back: ") + e.what());
  }
  return out;
}

namespace {
// One listed fingerprint without a pieces' digest, in any version, makes the whole digest needed
// too. An empty list asks for the pieces alone. The pointers go into `versions` and are used only
// during this call.
Digests to_tell(const std::vector<GameVersion>& versions, Fingerprint GameVersion::*original,
                Fingerprint GameVersion::*translated, bool side_by_side) {
  std::vector<const Fingerprint*> listed;
  for (const GameVersion& v : versions) {
    listed.push_back(&(v.*original));
    listed.push_back(&(v.*translated));
  }
  return digests_to_tell(listed, side_by_side);
}
}  // namespace

Digests exe_digests(const std::vector<GameVersion>& versions, bool side_by_side) {
  return to_tell(versions, &GameVersion::original_exe, &GameVersion::translated_exe, side_by_side);
}

Digests dat_digests(const std::vector<GameVersion>& versions, bool side_by_side) {
  return to_tell(versions, &GameVersion::original_dat, &GameVersion::translated_dat, side_by_side);
}

// The match points into `versions`, which must outlive it and stay unchanged. A fingerprint that
// shares no digest with the listed one matches nothing, even when the sizes agree.
GameMatch match_game(const std::vector<GameVersion>& versions, const Fingerprint& exe,
                     const Fingerprint& dat) {
  GameMatch best;
  for (const GameVersion& v : versions) {
    const bool exe_original = same_file(exe, v.original_exe);
    const bool exe_translated = same_file(exe, v.translated_exe);
    const bool dat_original = same_file(dat, v.original_dat);
    const bool dat_translated = same_file(dat, v.translated_dat);
    // A file the translation leaves alone is both: the pair is then read
    // as whole as it can be.
    GameMatch m;
    // The order of these cases counts. Where the translation leaves star.exe alone, exe_original
    // and exe_translated are both true; with a translated star.dat the pair is caught as
    // Translated before the Mixed case could claim it.
    if (exe_original && dat_original) {
      m = {GameMatch::Original, &v, false, false};
    } else if (exe_translated && dat_translated) {
      m = {GameMatch::Translated, &v, true, true};
    } else if (exe_original && dat_translated) {
      m = {GameMatch::Mixed, &v, false, true};
    } else if (exe_translated && dat_original) {
      m = {GameMatch::Mixed, &v, true, false};
    } else {
      continue;
    }
    // Relies on the order of GameMatch::Kind, best first and Unknown last. A Mixed match in the
    // first version gives way to an Original one in the third, while an equal kind does not
    // replace the earlier one.
    if (m.kind < best.kind) best = m;
  }
  return best;
}

}  // namespace starcz
