/*
 * Turns the I/O error that stopped a run into Czech lines for the player: what is wrong with which
 * file, and what to do about it. explain_error passes an EInOutError to a short-lived Explainer,
 * whose lines() looks for an incomplete package first, then for a full disk, and then chooses by
 * error code. An empty list means there is nothing to add to the error's own text. Paths are
 * compared as lists of names, so doubled separators and ASCII letter case make no difference. The
 * file system is asked again while explaining, so those answers describe the disk as it is then,
 * not at the moment of failure.
 */
#include "shell/explain.h"

#include <cstdio>
#include <optional>

#include "archive/names.h"
#include "archive/old_archive.h"
#include "files/errors.h"
#include "files/path_pieces.h"
#include "text/ascii.h"

namespace starcz {
namespace {

// Separators as this system writes them, so the player can type the path.
std::string native_separators(std::string path, char separator) {
  for (char& c : path) {
    if (files::is_separator(c)) c = separator;
  }
  return path;
}

// Empty names are dropped, so a doubled, leading or trailing separator leaves no trace:
// "/star//data/" gives "star" and "data".
std::vector<std::string> pieces(const std::string& path) {
  std::vector<std::string> out;
  std::string piece;
  for (char c : path) {
    if (!files::is_separator(c)) {
      piece += c;
    } else if (!piece.empty()) {
      out.push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) out.push_back(piece);
  return out;
}

// `path` inside `folder`: the rest after it, compared piece by piece (case
// blind, as the game's disks are); nullopt when it lies elsewhere.
std::optional<std::vector<std::string>> inside(const std::string& path, const std::string& folder) {
  const std::vector<std::string> p = pieces(path);
  const std::vector<std::string> f = pieces(folder);
  // The folder itself does not count as inside, so a returned list holds at least one name; an
  // empty folder contains nothing. The size check also keeps the loop below within p.
  if (f.empty() || p.size() <= f.size()) return std::nullopt;
  // Whole names are compared, not characters: "c:\star2\a" is not inside "c:\star".
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (text::ascii_lower(p[i]) != text::ascii_lower(f[i])) return std::nullopt;
  }
  return std::vector<std::string>(p.begin() + static_cast<std::ptrdiff_t>(f.size()), p.end());
}

std::string joined(const std::vector<std::string>& names, char separator) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : std::string(1, separator)) + n;
  return out;
}

// Below 10 KiB the count is exact; kB are cut down to a whole number, larger units rounded to one
// decimal. 10239 gives "10239 bajtů", 10240 "10 kB" and 1572864 "1,5 MB".
std::string human_bytes(std::int64_t bytes) {
  char text[64];
  if (bytes < 10 * 1024) {
    std::snprintf(text, sizeof text, "%lld bajtů", static_cast<long long>(bytes));
  } else if (bytes < 1024 * 1024) {
    std::snprintf(text, sizeof text, "%lld kB", static_cast<long long>(bytes / 1024));
  } else if (bytes < std::int64_t{1024} * 1024 * 1024) {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  } else {
    std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0));
  }
  std::string out = text;
  for (char& c : out) {
    if (c == '.') c = ',';  // the Czech decimal comma
  }
  return out;
}

// Keeps references to the error, the folders and the game path, so it must not outlive them;
// explain_error uses it within a single expression.
class Explainer {
 public:
  Explainer(const EInOutError& e, files::FileSystem& fs, const InstallerFolders& folders,
            const std::string& GameDir)
      : e_(e), fs_(fs), folders_(folders), game_dir_(GameDir), sep_(fs.separator()) {}

  std::vector<std::string> lines() {
    // Comes before the choice by code, because a missing package file would otherwise get only the
    // plain "not found" line.
    if (std::optional<std::vector<std::string>> whole = package_not_whole()) return *whole;
    // Stands before the check for an empty path: no_room can answer from the error's room figures
    // alone.
    if (e_.code() == kDiskFull) return no_room();
    if (e_.path().empty()) return {};
    switch (e_.code()) {
      case kAccessDenied: return access_denied();
      case kSharingViolation: return held();
      case kReadBeyondEnd: return cut_short();
      case kFileNotFound: return {"Soubor " + known_name() + " nebyl nalezen."};
      case kInvalidFilename: return {"Složka pro " + known_name() + " neexistuje nebo cesta není platná."};
      default: return {"Týká se souboru " + known_name() + "."};
    }
  }

 private:
  // The name the player knows: inside the package or the game folder
  // relative to it, else the game's own "data\NAME" or the bare name.
  std::string known_name() const {
    // The package is tried before the game folder, so when it was unpacked inside the game folder
    // the name is relative to the package. With the game in "c:\star\", "c:\star\data\star.dat"
    // becomes "data\star.dat".
    const std::string& path = e_.path();
    if (auto rest = inside(path, folders_.InstallerDir)) return joined(*rest, sep_);
    if (auto rest = inside(path, game_dir_)) return joined(*rest, sep_);
    const std::vector<std::string> p = pieces(path);
    // A path of nothing but separators has no last name to take; it is returned as it is.
    if (p.empty()) return path;
    if (p.size() >= 2 && text::ascii_lower(p[p.size() - 2]) == "data")
      return "data" + std::string(1, sep_) + p.back();
    return p.back();
  }

  std::string full(const std::string& path) const {
    return native_separators(files::without_trailing_separators(path), sep_);
  }

  bool in_package(const std::string& path) const { return inside(path, folders_.InstallerDir).has_value(); }

  std::string unpack_first() const {
    std::string line =
        "Rozbalte nejdřív celý balíček (složky data a alone i s instalátorem) a spusťte instalátor z něj.";
    return line;
  }

  std::optional<std::string> zip_viewer_line() const {
    if (!in_zip_viewer_folder(folders_.InstallerDir)) return std::nullopt;
    return "Instalátor běží z dočasné složky prohlížeče archivů (" + full(folders_.InstallerDir) +
           "): rozbalte balíček do složky na disku.";
  }

  // The program's own folder lacks part of the package: that, not the
  // file the run happened to meet, is what the player must mend.
  std::optional<std::vector<std::string>> package_not_whole() const {
    // Other codes mean that something was found but could not be used, so they say nothing about
    // missing parts.
    if (e_.code() != kFileNotFound && e_.code() != kInvalidFilename) return std::nullopt;
    std::string missing;
    // Needs no path from the error, so a missing data folder is reported even when the error names
    // no file.
    if (!fs_.folder_exists(full(folders_.DataDir))) {
      missing = "složka data";
    } else if (!e_.path().empty()) {
      const auto rest = inside(e_.path(), folders_.InstallerDir);
      // Only a file directly in alone counts: the rest after the package folder must be exactly
      // two names, such as "alone" and the file.
      if (rest && rest->size() == 2 && text::ascii_lower((*rest)[0]) == "alone") {
        missing = "soubor " + joined(*rest, sep_);
      }
    }
    if (missing.empty()) return std::nullopt;
    std::vector<std::string> lines{"V balíčku chybí " + missing + ". " + unpack_first()};
    if (std::optional<std::string> viewer = zip_viewer_line()) lines.push_back(*viewer);
    return lines;
  }

  std::vector<std::string> no_room() const {
    const std::optional<EInOutError::Room>& room = e_.room();
    // Tested before the room figures, which here hold what the archive's directory asks for; the
    // general text would send the player to free disk space in vain.
    if (e_.damaged_archive()) {
      const std::string archive = "data" + std::string(1, sep_) + "star.dat";
      return {"Archiv " + archive + " je poškozený: jeho adresář žádá " +
                  (room ? human_bytes(room->needed) : std::string("víc")) + ", víc, než soubor má.",
              "Místo na disku nepomůže; vraťte do hry původní " + archive + " (hru přeinstalujte)."};
    }
    if (room) {
      return {"Na disku se složkou " + full(room->folder) + " chybí místo: je potřeba " +
                  human_bytes(room->needed) + ", volných je " + human_bytes(room->free) + ".",
              "Uvolněte na disku místo a spusťte instalaci znovu."};
    }
    // lines() comes here before its own check for an empty path, so the check is needed again
    // before known_name().
    if (e_.path().empty()) return {};
    return {"Při zápisu souboru " + known_name() + " došlo místo na disku.",
            "Uvolněte na disku místo a spusťte instalaci znovu."};
  }

  std::vector<std::string> access_denied() const {
    const std::string& path = e_.path();
    // Either the path is itself a folder, or the file does not exist and so could not be created;
    // in both cases the folder's rights matter, not the file's.
    if (fs_.folder_exists(path) || !fs_.file_exists(path))
      return folder_refuses(fs_.folder_exists(path) ? path : files::folder_of(path));
    // Checked ahead of the package case, so a write-protected package file also gets the advice on
    // its attribute.
    if (fs_.read_only(path)) {
      const std::string first = "Soubor " + known_name() + " je jen pro čtení.";
      // The separator tells the systems apart: a backslash brings the Windows advice, anything
      // else the chmod command.
      if (sep_ == '\\') {
        return {first,
                "Zrušte u souboru atribut Jen pro čtení (Vlastnosti souboru); hra zkopírovaná z CD ho mívá "
                "u všech souborů."};
      }
      return {first, "Povolte zápis: chmod u+w '" + full(path) + "'"};
    }
    // The package's files are opened for writing, as the game's: a package on
    // a CD or another disk that cannot be written fails at its first one.
    if (in_package(path) && !inside(path, game_dir_)) {
      return {"Soubor " + known_name() +
                  " balíčku nelze otevřít pro zápis: je balíček na CD nebo na disku jen pro čtení?",
              "Rozbalte celý balíček na disk, kam smíte zapisovat, a spusťte instalátor odtud."};
    }
    return {"Soubor " + known_name() + " nelze otevřít pro zápis: systém přístup odepřel.",
            "Ukončete hru, pokud běží, a zkontrolujte práva k souboru."};
  }

  // Nothing is written into the package: a folder that refuses is the game's.
  std::vector<std::string> folder_refuses(const std::string& folder) const {
    const std::string first = "Do složky " + full(folder) + " nemáte právo zapisovat.";
    if (sep_ == '\\')
      return {first, "Spusťte instalátor jako správce, nebo hru přesuňte mimo Program Files."};
    return {first, "Povolte si zápis (chmod u+w), nebo spusťte instalátor jako vlastník složky."};
  }

  std::vector<std::string> held() const {
    const std::vector<std::string> p = pieces(e_.path());
    const std::string name = p.empty() ? std::string() : p.back();
    // A held lock file means another installation is running, so waiting is the advice, not
    // closing the game.
    if (name == OldArchive::kLockName) {
      return {"Na této hře právě běží jiná instalace překladu.",
              "Počkejte, až skončí, a spusťte instalaci znovu."};
    }
    const std::vector<std::string> holders = programs_holding(e_.path());
    std::string first = "Soubor " + known_name() + " drží otevřený jiný program";
    // The list may come back empty; the sentence then does without the brackets.
    if (!holders.empty()) first += " (" + joined(holders, ',') + ")";
    return {first + ".", "Ukončete hru (i DOSBox) a program, který soubor drží, a spusťte instalaci znovu."};
  }

  std::vector<std::string> cut_short() const {
    const std::optional<std::int64_t> size = fs_.file_size(full(e_.path()));
    std::string first = "Soubor " + known_name() + " je kratší, než má být";
    // The size is left out when the file system cannot give one.
    if (size) first += " (" + human_bytes(*size) + ")";
    return {first + ": je poškozený nebo nedokopírovaný.", "Zkopírujte ho znovu z původní hry."};
  }

  const EInOutError& e_;
  files::FileSystem& fs_;
  const InstallerFolders& folders_;
  const std::string& game_dir_;
  char sep_;
};

bool starts_with_folded(const std::string& name, const char* prefix) {
  // rfind from position 0 can match only at the very start, which makes it a prefix test. Both
  // sides are folded because some prefixes contain capitals.
  return text::ascii_lower(name).rfind(text::ascii_lower(prefix), 0) == 0;
}

}  // namespace

std::vector<std::string> explain_error(const std::exception& error, files::FileSystem& fs,
                                       const InstallerFolders& folders, const std::string& GameDir) {
  // Derived errors such as InvalidPosition pass the cast too; any other exception gives null and
  // no lines.
  const auto* e = dynamic_cast<const EInOutError*>(&error);
  if (e == nullptr) return {};
  // Explaining queries the disk again and may fail itself; that second failure must not replace
  // the error being explained.
  try {
    return Explainer(*e, fs, folders, GameDir).lines();
  } catch (const std::exception&) {
    return {};  // the error's own text is all we can say
  }
}

bool in_zip_viewer_folder(const std::string& folder) {
  // WinRAR, 7-Zip, Windows' own zip folders, WinZip; file-roller and Ark on Linux.
  static constexpr const char* kViewerPrefixes[] = {"Rar$", "7z", "Temp1_", "wz", ".fr-", "ark"};
  const std::vector<std::string> p = pieces(folder);
  // Starts at 1 because each name is judged together with the one above it. In
  // "c:\temp\Rar$EX01\star" the name "Rar$EX01" under "temp" matches; "c:\temp\star" does not, nor
  // does "c:\7z\star", where the name above is "c:".
  for (std::size_t i = 1; i < p.size(); ++i) {
    const std::string above = text::ascii_lower(p[i - 1]);
    if (above != "temp" && above != "tmp") continue;
    for (const char* prefix : kViewerPrefixes) {
      if (starts_with_folded(p[i], prefix)) return true;
    }
  }
  return false;
}

}  // namespace starcz
