// The lines below an error's own text, in memory through press_start: for
// each cause made in the file system, the first line stays the code's text
// and the Czech lines name the file, the cause and the remedy.
#include "shell/explain.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/names.h"
#include "archive/old_archive.h"
#include "shell/start.h"
#include "support/memory_install.h"
#include "support/silent_window.h"
#include "synthetic/archive_fixture.h"
#include "test_layers/memory_files.h"

namespace starcz {
namespace {

using test::ArchiveBuilder;
using test::MemoryInstall;

// Makes one cause of failure at a time in an install that is otherwise complete, and checks what
// the user would read. In the table test small_install gives the sound base, make changes it
// before write lays it out, set_up changes the files afterwards, and press_start returns the error
// text that lines_of splits. The other tests call in_zip_viewer_folder and explain_error directly,
// with paths and errors made by hand. A cause must come out both as the code's own first line and
// as the Czech lines below it.
MemoryInstall small_install() {
  MemoryInstall m;
  m.archive = ArchiveBuilder().entry("A.DAT", "old A").entry("B.DAT", "old B").entry("END", "").bytes();
  m.exe = "MZab" + std::string(60, 'x');
  m.patch_list = "3\r\nCZ\r\nab\r\n";
  m.translated = {{"B.DAT", "translated B"}, {"DUMMY", ""}};
  // Taken from kExtraFiles itself, so the package stays complete when that list changes.
  for (const char* name : kExtraFiles) m.extras.push_back({name, std::string("extra ") + name});
  return m;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  // The line ends are dropped and the rest after the last one is added below, so the result has at
  // least one element: "a\nb" gives a and b, "a\n" gives a and an empty line, and an empty text
  // gives one empty line.
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    out.push_back(text.substr(at, end - at));
  }
  out.push_back(text.substr(at));
  return out;
}

TEST(ExplainError, EachCauseIsNamedBelowTheCodesText) {
  struct Row {
    const char* cause;
    // Runs before the layout, so it can leave a file out or change its content; null means no
    // change.
    std::function<void(MemoryInstall&)> make;
    // Runs on the finished layout, for states a MemoryInstall cannot express: read-only marks, a
    // quota, a held lock. The Hold is passed in so that it outlives the call.
    std::function<void(files::MemoryFileSystem&, std::unique_ptr<files::Hold>&)> set_up;
    const char* first_line;
    std::vector<const char*> named;  // each must stand in the Czech lines
  };
  const auto corrupt = [](MemoryInstall& m) {
    ArchiveBuilder b;
    for (int i = 0; i < 40; ++i)
      b.raw(test::make_slot("_E" + std::to_string(i) + ".DAT", i % 2 ? 0xFFFFFF : 1));
    // The slots' numbers swing between 1 and 16,777,215, while only 200 bytes follow the table.
    // The row then sets a quota of 64 << 20, or 67,108,864 bytes, for the run to hit.
    m.archive = b.bytes() + std::string(200, 'x');
  };
  const Row rows[] = {
      {"a missing data folder in the package",
       nullptr,
       [](files::MemoryFileSystem& fs, auto&) {
         // The folder is emptied first, and the check that it really went is needed: with the
         // folder still there, the row would test another cause. A failed ASSERT leaves only this
         // lambda, not the test.
         for (const std::string& name : fs.list_plain_files("/pkg/data/"))
           fs.delete_file("/pkg/data/" + name);
         ASSERT_TRUE(fs.remove_folder("/pkg/data"));
       },
       "Invalid filename.",
       {"V balíčku chybí složka data", "Rozbalte nejdřív celý balíček"}},
      {"a missing alone/star.txt",
       [](MemoryInstall& m) { m.has_patch_list = false; },
       nullptr,
       "File not found.",
       {"V balíčku chybí soubor alone/star.txt", "Rozbalte nejdřív celý balíček"}},
      {"a read-only star.exe",
       nullptr,
       [](files::MemoryFileSystem& fs, auto&) { fs.set_read_only("/game/star.exe", true); },
       "File access denied.",
       {"Soubor star.exe je jen pro čtení", "chmod u+w '/game/star.exe'"}},
      {"a read-only star.dat",
       nullptr,
       [](files::MemoryFileSystem& fs, auto&) { fs.set_read_only("/game/data/star.dat", true); },
       "File access denied.",
       {"Soubor data/star.dat je jen pro čtení", "chmod u+w"}},
      {"a second install on the game (its lock held)",
       nullptr,
       [](files::MemoryFileSystem& fs, std::unique_ptr<files::Hold>& held) {
         // Stored in the loop's variable, so the lock is still held while press_start runs.
         held = fs.hold(std::string("/game/data/") + OldArchive::kLockName);
       },
       "I/O error 32.",
       {"Na této hře právě běží jiná instalace překladu", "Počkejte, až skončí"}},
      {"a full disk",
       [](MemoryInstall& m) {
         // The new entry needs 300,000 bytes where the quota leaves 200,000 beyond what the layout
         // uses, so the disk fills during the run.
         m.translated = {{"A.DAT", std::string(300000, 'a')}, {"DUMMY", ""}};
       },
       [](files::MemoryFileSystem& fs, auto&) { fs.set_quota(fs.used() + 200000); },
       "Disk full.",
       {"chybí místo: je potřeba", "volných je", "Uvolněte na disku místo"}},
      {"a damaged archive asking for gigabytes",
       corrupt,
       [](files::MemoryFileSystem& fs, auto&) { fs.set_quota(64 << 20); },
       "Disk full.",
       {"Archiv data/star.dat je poškozený", "Místo na disku nepomůže"}},
      {"a 0-byte star.exe",
       [](MemoryInstall& m) { m.exe.clear(); },
       nullptr,
       "Read beyond end of file.",
       {"Soubor star.exe je kratší, než má být (0 bajtů)", "Zkopírujte ho znovu"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.cause);
    // A new file system for each row, so that one row's marks, quota and deletions do not reach
    // the next.
    files::MemoryFileSystem fs;
    MemoryInstall m = small_install();
    if (row.make) row.make(m);
    m.write(fs);
    // Declared after fs, so the hold is released before the file system it belongs to is
    // destroyed.
    std::unique_ptr<files::Hold> held;
    if (row.set_up) row.set_up(fs, held);
    test::SilentWindow window;
    // The data folder ends in a backslash here, while the direct calls below pass a slash.
    const StartOutcome o = press_start(fs, test::kMemoryGameDir, window,
                                       InstallerFolders{test::kMemoryPackageDir, "/pkg/data\\"});
    // The text is read through the optional next, so a run without an error has to stop the test
    // here; the rows after it are then not run.
    ASSERT_TRUE(o.error.has_value());
    const std::vector<std::string> lines = lines_of(*o.error);
    EXPECT_EQ(lines[0], row.first_line);
    ASSERT_GE(lines.size(), 2u) << *o.error;
    // Searches from the end of the first line on, so a word in the code's own text cannot satisfy
    // a row.
    const std::string below = o.error->substr(lines[0].size());
    for (const char* part : row.named)
      EXPECT_NE(below.find(part), std::string::npos) << part << " in " << below;
  }
}

TEST(ExplainError, AZipViewersTemporaryFolderIsTold) {
  struct Row {
    const char* folder;
    bool viewer;
  };
  const Row rows[] = {
      {"C:\\Users\\hrac\\AppData\\Local\\Temp\\Rar$EXa1234.5678\\star-cz\\", true},
      {"C:\\Users\\hrac\\AppData\\Local\\Temp\\7zO8A1B2C3D\\", true},
      {"C:\\Users\\hrac\\AppData\\Local\\Temp\\Temp1_star-cz-windows.zip\\star-cz\\", true},
      {"C:\\Users\\hrac\\AppData\\Local\\Temp\\wz1f2e\\", true},
      {"C:\\Users\\hrac\\Downloads\\star-cz\\", false},
      {"C:\\Hry\\Temp1_star-cz\\", false},  // not under a Temp folder
      {"C:\\Users\\hrac\\AppData\\Local\\Temp\\star-cz\\", false},
  };
  // The path alone is judged and no such folder need exist. The false rows show that both signs
  // are needed: a viewer's folder name outside Temp is not enough, nor is Temp without such a
  // name.
  for (const Row& row : rows) EXPECT_EQ(in_zip_viewer_folder(row.folder), row.viewer) << row.folder;
}

// A shipped file that opens for reading only (a package on a CD): the
// package is to be unpacked onto a disk; a game file so refused keeps the
// game's advice, also where the package lies in the game folder.
TEST(ExplainError, APackageFileThatCannotBeWrittenSendsThePackageToADisk) {
  files::MemoryFileSystem fs;
  fs.put("/pkg/data/A.DAT", "a");
  fs.put("/game/star.exe", "x");
  const auto lines = [&](const std::string& path, const InstallerFolders& folders) {
    // The error is built by hand with a code and a path; no operation on fs fails. The files put
    // above carry no read-only mark, so that cause is not the one to be named.
    return explain_error(EInOutError(kAccessDenied, path), fs, folders, "/game/");
  };
  const std::vector<std::string> shipped = lines("/pkg/data/A.DAT", {"/pkg/", "/pkg/data/"});
  // explain_error returns just the added lines, without the code's text, so the cause is at index
  // 0 and the remedy at 1.
  ASSERT_EQ(shipped.size(), 2u);
  EXPECT_NE(shipped[0].find("data/A.DAT balíčku nelze otevřít pro zápis"), std::string::npos) << shipped[0];
  EXPECT_NE(shipped[1].find("Rozbalte celý balíček na disk"), std::string::npos) << shipped[1];
  // In the second pair the package lies in the game folder, so star.exe is below both; the game's
  // advice must win.
  for (const InstallerFolders& folders :
       {InstallerFolders{"/pkg/", "/pkg/data/"}, InstallerFolders{"/game/", "/game/data/"}}) {
    const std::vector<std::string> game = lines("/game/star.exe", folders);
    ASSERT_FALSE(game.empty());
    // Only the last line, the remedy, is compared.
    EXPECT_NE(game.back().find("Ukončete hru"), std::string::npos) << game.back();
  }
}

TEST(ExplainError, AnErrorThatIsNoFileErrorGetsNoLines) {
  files::MemoryFileSystem fs;
  EXPECT_TRUE(explain_error(std::runtime_error("x"), fs, {"/pkg/", "/pkg/data/"}, "/game/").empty());
  // The right type, but without a path there is no file to name, so this too gives no lines.
  EXPECT_TRUE(explain_error(EInOutError(kAccessDenied), fs, {"/pkg/", "/pkg/data/"}, "/game/").empty());
}

}  // namespace
}  // namespace starcz
