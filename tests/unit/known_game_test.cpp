// A package that lists the game versions it fits, in memory: the look before
// writing (each kind of game folder: what the run ends with, what it says,
// and that a refusal writes nothing), and the restore round trip.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "archive/names.h"
#include "archive/slots.h"
#include "files/errors.h"
#include "game/fingerprint.h"
#include "game/game_versions.h"
#include "game/kept_originals.h"
#include "shell/sequence.h"
#include "shell/texts.h"
#include "support/known_game_fixture.h"
#include "synthetic/archive_fixture.h"
#include "test_layers/memory_files.h"

namespace starcz {
namespace {

using test::ArchiveBuilder;
using test::differences;
using test::game_files;
using test::kKnownExe;
using test::kKnownGame;
using test::put_game;
using test::Snapshot;
using test::snapshot;

const test::KnownGameVersions& versions() {
  return test::known_game_versions();
}
// `make` changes the laid-out game or package before the run; cases that need no change pass
// nullptr.
void lay_out(files::MemoryFileSystem& fs, const std::function<void(files::MemoryFileSystem&)>& make) {
  test::lay_out_known_game(fs, make);
}
// `answer` is the reply to the question about a second install: false leaves the game as it is,
// true restores the original.
test::KnownRun run(files::FileSystem& fs, bool restore, bool answer = false) {
  return test::run_known(fs, restore, answer);
}

// How a refusal names a file that fits no version.
std::string told(const std::string& name, const std::string& bytes) {
  return name + ": " + std::to_string(bytes.size()) + " bajtů, SHA-256 " +
         short_id(fingerprint_of_bytes(bytes)) + "\n";
}

TEST(KnownGame, EachGameFolderGetsItsOutcome) {
  using Fs = files::MemoryFileSystem;
  // Installs means the game ends as installed_game. Refused ends with code -1 and a text,
  // AsksAndKeeps with one question answered no, Error with the case's own code; these three must
  // leave every file as it was.
  enum Ends { Installs, Refused, AsksAndKeeps, Error };
  const struct Case {
    const char* what;
    std::function<void(Fs&)> make;
    Ends ends;
    int code;          // for Error
    // Compared only for Refused and AsksAndKeeps, so the other rows leave it empty.
    std::string says;  // a part of the refusal's or the question's text
  } cases[] = {
      {"the listed original", nullptr, Installs, 0, ""},
      // The whole file's SHA-256, as sha256sum shows it, also where the look took the pieces'.
      {"star.exe with 16 bytes in front",
       [](Fs& fs) { fs.put("/game/star.exe", std::string(16, '\0') + kKnownExe); }, Refused, 0,
       told("star.exe", std::string(16, '\0') + kKnownExe)},
      {"star.exe that matches in part",
       [](Fs& fs) {
         std::string exe = kKnownExe;
         // One byte changes and the size does not, so the refusal still tells 66 bytes: the size
         // alone cannot show that this is another file.
         exe[40] = 'Z';
         fs.put("/game/star.exe", exe);
       },
       Refused, 0, "star.exe: 66 bajtů"},
      {"an unknown star.dat",
       [](Fs& fs) { fs.put("/game/data/star.dat", ArchiveBuilder().entry("A.DAT", "other").bytes()); },
       Refused, 0, told("data/star.dat", ArchiveBuilder().entry("A.DAT", "other").bytes())},
      {"SCHWEIF.EXE in place of star.exe",
       [](Fs& fs) {
         // The bytes are those of the listed original; only the name is wrong, so the refusal has
         // to come from the missing star.exe.
         fs.delete_file("/game/star.exe");
         fs.put("/game/SCHWEIF.EXE", kKnownExe);
       },
       Refused, 0, "chybí star.exe (je tam SCHWEIF.EXE"},
      {"already translated", [](Fs& fs) { put_game(fs, versions().installed_game); }, AsksAndKeeps, 0,
       "už nainstalován (verze „Test 1.0“)"},
      {"half installed: star.dat translated, star.exe not yet",
       [](Fs& fs) { fs.put("/game/data/star.dat", versions().installed_game.at("data/star.dat")); }, Installs,
       0, ""},
      {"half installed: star.exe patched in part",
       [](Fs& fs) {
         fs.put("/game/data/star.dat", versions().installed_game.at("data/star.dat"));
         std::string exe = kKnownExe;
         // Two bytes replaced by two, so the length stays. The file equals neither the original
         // nor the translated one, yet the run must finish the install instead of refusing it.
         exe.replace(2, 2, "CZ");
         fs.put("/game/star.exe", exe);
       },
       Installs, 0, ""},
      {"the store put star.dat back after an install",
       [](Fs& fs) {
         // star.exe stays translated while star.dat goes back to the original: the reverse of the
         // half-installed cases above, and just as installable.
         put_game(fs, versions().installed_game);
         fs.put("/game/data/star.dat", versions().original_game.at("data/star.dat"));
       },
       Installs, 0, ""},
      {"a read-only star.exe", [](Fs& fs) { fs.set_read_only("/game/star.exe", true); }, Error, kAccessDenied,
       ""},
      {"a package without its patch list", [](Fs& fs) { fs.delete_file("/pkg/alone/star.txt"); }, Error,
       kFileNotFound, ""},
      {"a package without data/",
       [](Fs& fs) {
         // The files go first, so that remove_folder gets an empty folder. The names from
         // all_files are relative to the folder, hence the prefix.
         for (const std::string& name : fs.all_files("/pkg/data/")) fs.delete_file("/pkg/data/" + name);
         fs.remove_folder("/pkg/data");
       },
       Error, kInvalidFilename, ""},
      {"a package without svitek.txt", [](Fs& fs) { fs.delete_file("/pkg/alone/svitek.txt"); }, Error,
       kFileNotFound, ""},
      {"a disk without room for the kept archive", [](Fs& fs) { fs.set_quota(fs.used() + 200); }, Error,
       kDiskFull, ""},
  };
  // The list as the tool writes it, and one without the pieces' digests (mended
  // by hand), which the look checks by the whole SHA-256s.
  std::vector<GameVersion> whole_only = parse_game_versions(versions().list);
  // Without pieces the look has only the whole digests to go by. All four fingerprints of each
  // version are cleared, so no file can still be matched by its pieces.
  for (GameVersion& v : whole_only) {
    for (Fingerprint* f : {&v.original_exe, &v.original_dat, &v.translated_exe, &v.translated_dat})
      f->pieces.clear();
  }
  for (const std::string& list : {versions().list, format_game_versions(whole_only)})
    for (const Case& base : cases) {
      // A copy, because the name is changed for the second list. c.what points into the local
      // `what`, so it is valid only within this round.
      Case c = base;
      const std::string what =
          std::string(c.what) + (list == versions().list ? "" : ", a list without pieces");
      c.what = what.c_str();
      const test::SlotStateGuard slots;
      Fs fs;
      lay_out(fs, c.make);
      // Written after lay_out() and before the snapshot: both rounds use the list under test, and
      // the list itself never counts as something the run wrote.
      fs.put(std::string("/pkg/alone/") + kGameVersionsFile, list);
      const Snapshot before = snapshot(fs);
      const test::KnownRun o = run(fs, false);
      switch (c.ends) {
        case Installs:
          EXPECT_EQ(o.code, 0) << c.what << ": " << o.text;
          EXPECT_EQ(o.result, InstallResult::Completed) << c.what;
          // differences() gives an empty text for equal sets. Only the game's files are compared
          // here; the restore test compares the whole game folder, where anything kept for the
          // restore and left behind would show.
          EXPECT_EQ(differences(game_files(fs), versions().installed_game), "") << c.what;
          break;
        case Refused:
          EXPECT_EQ(o.code, -1) << c.what;
          EXPECT_NE(o.text.find(c.says), std::string::npos) << c.what << ": " << o.text;
          EXPECT_NE(o.text.find("Překlad je pro verze: „Test 1.0“."), std::string::npos) << c.what;
          break;
        case AsksAndKeeps:
          EXPECT_EQ(o.code, 0) << c.what << ": " << o.text;
          EXPECT_EQ(o.result, InstallResult::AlreadyInstalled) << c.what;
          // An ASSERT, since the next line reads the first question and would run off an empty
          // vector.
          ASSERT_EQ(o.window.questions.size(), 1u) << c.what;
          EXPECT_NE(o.window.questions[0].find(c.says), std::string::npos) << c.what;
          break;
        case Error: EXPECT_EQ(o.code, c.code) << c.what << ": " << o.text; break;
      }
      // The proof that the look comes before any writing: package and game are compared whole, and
      // an empty status shows that no stage was announced.
      if (c.ends != Installs) {
        EXPECT_EQ(differences(snapshot(fs), before), "") << c.what << ": the run wrote these";
        EXPECT_EQ(o.window.status, "") << c.what << ": no stage began";
      }
      // Checked for every outcome, so a run that ends in an error must close its files too.
      EXPECT_EQ(fs.open_files(), 0) << c.what;
    }
}

TEST(KnownGame, TheOriginalComesBackByteForByte) {
  const struct {
    const char* what;
    bool by_question;  // Ano to the question of a second install, else run_restore
  } cases[] = {{"star-cz-cli --restore", false}, {"Ano to the question", true}};
  for (const auto& c : cases) {
    const test::SlotStateGuard slots;
    files::MemoryFileSystem fs;
    lay_out(fs, nullptr);
    // The restore works from what this install keeps, so a failure here ends the test before it
    // can mislead.
    ASSERT_EQ(run(fs, false).code, 0) << c.what;
    // By question this is run(fs, false, true), an ordinary install answered with yes; otherwise
    // it is run(fs, true, true), a direct restore. Both must end in the same state.
    const test::KnownRun o = run(fs, !c.by_question, true);
    EXPECT_EQ(o.code, 0) << c.what << ": " << o.text;
    EXPECT_EQ(o.result, InstallResult::Restored) << c.what;
    EXPECT_EQ(o.window.status, texts::kDone) << c.what;
    // The game's own sound.bat is back; the extra files it lacked are gone,
    // and so is everything kept for the restore.
    EXPECT_EQ(differences(snapshot(fs, kKnownGame), versions().original_game), "") << c.what;
    EXPECT_EQ(fs.open_files(), 0) << c.what;
    // And the next install finds the original again.
    EXPECT_EQ(run(fs, false).code, 0) << c.what;
    EXPECT_EQ(differences(game_files(fs), versions().installed_game), "") << c.what;
  }
}

TEST(KnownGame, ARestoreWithNothingToPutBackChangesNothing) {
  using Fs = files::MemoryFileSystem;
  const struct {
    const char* what;
    std::function<void(Fs&)> make;
    // Compared only when the code is 0; in the rows with -1 the value has no effect.
    InstallResult result;
    int code;
    std::string says;
  } cases[] = {
      {"an original game", nullptr, InstallResult::AlreadyOriginal, 0, texts::kAlreadyOriginal},
      {"a translated game whose kept archive is gone",
       [](Fs& fs) { put_game(fs, versions().installed_game); }, InstallResult::Completed, -1,
       texts::no_kept_archive('/')},
      {"a package without a list of versions",
       [](Fs& fs) {
         put_game(fs, versions().installed_game);
         fs.delete_file(std::string("/pkg/alone/") + kGameVersionsFile);
       },
       InstallResult::Completed, -1, texts::kNoVersionsToRestore},
  };
  for (const auto& c : cases) {
    const test::SlotStateGuard slots;
    Fs fs;
    lay_out(fs, c.make);
    const Snapshot before = snapshot(fs);
    const test::KnownRun o = run(fs, true);
    EXPECT_EQ(o.code, c.code) << c.what << ": " << o.text;
    // With code 0 the text arrives as the window's single message and must match whole; with a
    // failure it is looked for inside the run's output.
    if (c.code == 0) {
      EXPECT_EQ(o.result, c.result) << c.what;
      ASSERT_EQ(o.window.messages.size(), 1u) << c.what;
      EXPECT_EQ(o.window.messages[0], c.says) << c.what;
    } else {
      EXPECT_NE(o.text.find(c.says), std::string::npos) << c.what << ": " << o.text;
    }
    EXPECT_EQ(differences(snapshot(fs), before), "") << c.what << ": the restore wrote these";
  }
}

TEST(KnownGame, WithoutAListNothingIsCheckedOrKept) {
  const test::SlotStateGuard slots;
  files::MemoryFileSystem fs;
  test::known_game_install().write(fs);
  // With a list this same star.exe is refused, as the first test shows. Here the run must
  // complete.
  fs.put("/game/star.exe", std::string(16, '\0') + kKnownExe);  // another version: described, no byte matches
  const test::KnownRun o = run(fs, false);
  EXPECT_EQ(o.code, 0) << o.text;
  EXPECT_EQ(o.result, InstallResult::Completed);
  // Neither the record nor the archive for a restore may appear, since without a list nothing
  // tells which version the original was.
  EXPECT_FALSE(fs.file_exists(std::string(kKnownGame) + kKeptRecordName));
  EXPECT_FALSE(fs.file_exists(std::string(kKnownGame) + "data/" + kKeptArchiveName));
}

}  // namespace
}  // namespace starcz
