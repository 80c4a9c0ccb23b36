// Every text the player sees, in UTF-8.
#pragma once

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

}  // namespace starcz::texts
