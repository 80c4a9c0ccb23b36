// The game versions a translation fits, as the package lists them in
// alone\versions.txt: for each version the original star.exe and
// data/star.dat and what the install makes of them. The installer checks the
// game against it before it writes anything. A text a person can read and
// mend (docs/GAME_VERSIONS.md).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "archive/names.h"
#include "game/fingerprint.h"

namespace starcz {

// In the package's alone folder, beside the patch list:
// installer folder + kPackageAloneFolder + kGameVersionsFile.
inline constexpr const char* kGameVersionsFile = "versions.txt";

struct GameVersion {
  std::string label;  // "CD 1.04": what the player is told
  Fingerprint original_exe, original_dat, translated_exe, translated_dat;
  friend bool operator==(const GameVersion&, const GameVersion&) = default;
};

// What is wrong with the list, and on which line (1-based), as
// "line 4: ..."; the caller adds the file's name.
class GameVersionsError : public std::runtime_error {
 public:
  GameVersionsError(long line, const std::string& what)
      : std::runtime_error("line " + std::to_string(line) + ": " + what), line_(line) {}
  long line() const { return line_; }

 private:
  long line_;
};

// Reads the list (LF or CR LF, a UTF-8 byte-order mark skipped); throws
// GameVersionsError for anything malformed. No versions is a valid list.
std::vector<GameVersion> parse_game_versions(std::string_view text);

// The list as the package carries it: a comment at the top, CR LF line ends
// so that Notepad shows it, a blank line between versions. Throws
// std::invalid_argument for a list that would not read back the same.
std::string format_game_versions(const std::vector<GameVersion>& versions);

// What to take of star.exe and of data/star.dat to hold them against the
// list (digests_to_tell).
Digests exe_digests(const std::vector<GameVersion>& versions, bool side_by_side);
Digests dat_digests(const std::vector<GameVersion>& versions, bool side_by_side);

// The game's star.exe and data/star.dat against the list.
struct GameMatch {
  enum Kind {
    Original,    // both are the original files of `version`
    Translated,  // both are its translated files: installed already
    Mixed,       // one original, one translated, of the same `version`
    Unknown,     // no listed version has both; `version` is null
  };
  Kind kind = Unknown;
  const GameVersion* version = nullptr;  // into the list given
  // Which of the two is the translated file (Mixed tells them apart).
  bool exe_translated = false;
  bool dat_translated = false;
};

// Each of the two files must be the original or the translated file of one
// and the same version. Where versions share a file and the pair fits more
// than one, a whole version (Original, then Translated) beats a mix, and
// among equals the one listed first wins.
GameMatch match_game(const std::vector<GameVersion>& versions, const Fingerprint& exe,
                     const Fingerprint& dat);

}  // namespace starcz
