// Every text the player sees, in UTF-8.
#pragma once

#include <string>

namespace starcz::texts {

inline constexpr const char* kApplicationTitle = "Brozavil k ViD2: Star Trail";
inline constexpr const char* kMainCaption = "Brozavil do ViD2 : Star Trail";
inline constexpr const char* kFolderCaption = "Vyberte, prosím, adresář";
inline constexpr const char* kDefaultGameDir = "c:\\star\\";

inline constexpr const char* kReady = "Nastavte, prosím, umístění hry...";
inline constexpr const char* kStart = "Start";
inline constexpr const char* kClose = "Zavřít";
inline constexpr const char* kChangeFolder = "Změna adresáře";
inline constexpr const char* kOk = "OK";
inline constexpr const char* kCancel = "Zrušit";
inline constexpr const char* kYes = "Ano";  // a question's buttons (FLTK; Windows' own box has the system's)
inline constexpr const char* kNo = "Ne";

inline constexpr const char* kWrongFolder = "Vyberte, prosim, spravnou cestu ke hre...";
inline constexpr const char* kUnpacking = "Rozkládám původní soubor...";
inline constexpr const char* kRebuilding = "Skládám nový soubor...";
inline constexpr const char* kCleaning = "Uklízím po sobě...";
inline constexpr const char* kPatching = "Upravuji EXE soubor...";
inline constexpr const char* kCopying = "Kopíruji další soubory...";
inline constexpr const char* kDone = "Hotovo";

// Two parts joined by one CR, no LF.
inline constexpr const char* kCompletion =
    "   Instalace je dokoncena. Nicmene nepovedlo se prelozit jeden svitek, proto je prilozen do "
    "adresare hry soubor svitek.txt, kde je svitek prelozen. Omlouvam se za neprijemnost, ale "
    "ukladani bitmap Atticu jsem ani po tech letech nerozlustil..."
    "\r"
    "   Trelomir";

// star-cz-cli.exe started from Explorer (a console of its own): it installs
// nothing, says what it is, and waits for Enter before its console closes.
inline constexpr const char* kConsoleDoubleClicked =
    "star-cz-cli je instalátor překladu pro příkazový řádek a skripty.\n"
    "Použití: star-cz-cli ADRESÁŘ_HRY\n"
    "Nainstaluje překlad z adresáře tohoto programu do hry v ADRESÁŘ_HRY.\n"
    "Pro instalaci v okně spusťte star-cz.exe.\n"
    "\n"
    "Stiskněte Enter...";

// A package that lists the game versions it fits: what the look before
// writing tells the player, and the restore.
inline constexpr const char* kRestoring = "Vracím původní hru...";
// data\star.dat as the system writes a path.
inline std::string archive_name(char separator) {
  return std::string("data") + separator + "star.dat";
}
inline std::string restored(char separator) {
  return "Původní hra je zpět: star.exe, " + archive_name(separator) +
         " a další soubory jsou jako před instalací překladu.";
}
inline constexpr const char* kAlreadyOriginal = "Tato hra je původní, bez překladu: není co vracet.";
inline constexpr const char* kConsoleRestoreHint = "Původní hru vrátí: star-cz-cli --restore ADRESÁŘ_HRY";
inline constexpr const char* kNothingChanged = "Ve hře se nic nezměnilo.";
inline constexpr const char* kNoVersionsToRestore =
    "Tento balíček neuvádí, pro které verze hry je, a proto původní hru vrátit neumí.";
inline constexpr const char* kExeNotRestorable =
    "Původní star.exe nelze vrátit přesně: seznam oprav v balíčku neodpovídá této verzi hry.";
inline std::string no_kept_archive(char separator) {
  return "Původní " + archive_name(separator) +
         " tu uložen není (instalace jej neuložila), a proto ho nelze vrátit.";
}

// A folder without the game: what a game folder holds, and the game found
// near it.
inline constexpr const char* kWhatAGameFolderHolds =
    "Ve složce hry je program star.exe a složka data se souborem star.dat: vyberte tuto složku.";
inline constexpr const char* kSeveralGamesNear = "Hra je v několika složkách poblíž, vyberte jednu z nich:";
inline constexpr const char* kFoundGameBefore = "Ve zvolené složce hra není, je ale ve složce";
inline constexpr const char* kFoundGameAfter = "Nainstalovat překlad do ní?";

// The extra files, when one could not be copied into the game folder.
inline constexpr const char* kExtraNotCopied = "Do složky hry se nepodařilo zkopírovat soubor ";

}  // namespace starcz::texts
