// package build on an in-memory file system: a sound content folder becomes
// the player's package; each problem refuses it and writes nothing; a
// failure while copying takes away what was written.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "commands.h"
#include "game/fingerprint.h"
#include "game/game_versions.h"
#include "package_build.h"
#include "program/installer_folders.h"
#include "shell/sequence.h"
#include "support/silent_window.h"
#include "support/test_util.h"
#include "synthetic/archive_fixture.h"
#include "test_layers/fault.h"
#include "test_layers/memory_files.h"
#include "version_fingerprints.h"

namespace starcz::tool {
namespace {

using files::MemoryFileSystem;

// The tool as started from /kit/, beside the installer programs and the
// player's text set_up puts there.
files::MemoryHost kit("/kit/star-cz-tool");
// A player's text as the Windows release has it: a byte-order mark, CR LF.
const std::string kText = "\xEF\xBB\xBF\xC4\x8C\r\n";

// Every file of the file system with its bytes.
std::map<std::string, std::string> everything(MemoryFileSystem& fs) {
  // all_files gives paths without the leading slash, so it is put back before reading. Folders do
  // not appear in the map: a test that cares about an empty folder left behind must ask
  // folder_exists as well.
  std::map<std::string, std::string> files;
  for (const std::string& path : fs.all_files("/")) files["/" + path] = fs.content("/" + path);
  return files;
}

// The tool with the installer programs beside it, a translator's content
// folder, and a game whose A.DAT and text the content translates.
void set_up(MemoryFileSystem& fs) {
  // Each program file holds its own name, so a copy that mixed up two programs would show in the
  // contents.
  for (const std::string& program : installer_programs()) fs.put("/kit/" + program, "program " + program);
  fs.put("/kit/CTIME.TXT", kText);
  fs.put("/content/data/A.DAT", "new!");
  fs.put("/content/data/DUMMY", "");
  fs.put("/content/alone/star.txt", "5\r\nNEW\r\nOLD\r\n");
  // With star.txt these make the five files of alone/ that the success message counts.
  for (const char* extra : {"sound.bat", "cti_mne.txt", "config.bsp", "svitek.txt"}) {
    fs.put(std::string("/content/alone/") + extra, extra);
  }
  fs.put("/game/data/star.dat", test::ArchiveBuilder().entry("A.DAT", "old!").entry("B.DAT", "bbb").bytes());
  fs.put("/game/star.exe", "xxxxOLDxxx");
  // /work must exist and /work/out must not: the build refuses a missing parent folder as well as
  // an output that is already there.
  fs.make_folder("/work");
}

// Takes the base class FileSystem so that a FaultyFileSystem can stand in for the plain one. The
// guard lives for just one build, so a test that builds several times gets a new guard for each of
// them.
int build(files::FileSystem& fs, Printed& printed, const std::string& out = "/work/out",
          const std::vector<GameToList>& games = {}) {
  test::SlotStateGuard fresh;
  return run_package_build(fs, kit, "/content", out, games, printed);
}

// For one game without a label: the empty string makes the build take the label from the folder's
// name.
int build(MemoryFileSystem& fs, Printed& printed, const std::string& out, const std::string& game) {
  return build(fs, printed, out, std::vector<GameToList>{{game, ""}});
}

// A second version of the game: another star.exe (outside the patch) and
// another archive, which the same content fits. (The entry before the
// placeholders always comes out empty: B.DAT needs one after it.)
void add_second_version(MemoryFileSystem& fs, const std::string& dir = "/game2") {
  // The y is byte 1, and the patch covers bytes 5 to 7, so OLD still matches. The dir parameter
  // lets a test place the same version under another folder.
  fs.put(dir + "/data/star.dat",
         test::ArchiveBuilder().entry("A.DAT", "old!").entry("B.DAT", "cccc").entry("END", "").bytes());
  fs.put(dir + "/star.exe", "yxxxOLDxxx");
}

// What the installer itself makes of a game's two files: the content as a
// package of its own and one run of the install, in a file system apart.
GameVersion as_installed(MemoryFileSystem& source, const std::string& game, const std::string& label) {
  // Gives the expected values by a way of its own: the real install runs here on a copy, and its
  // results are fingerprinted. The source is only read, so a test may call this before or after
  // its build without upsetting a comparison of the file system.
  MemoryFileSystem fs;
  for (const std::string& path : source.all_files("/content/"))
    fs.put("/pkg/" + path, source.content("/content/" + path));
  // Both originals are read from the source before the run, because run_install changes the copies
  // under /g in place.
  const std::string exe = source.content(game + "/star.exe");
  const std::string archive = source.content(game + "/data/star.dat");
  fs.put("/g/star.exe", exe);
  fs.put("/g/data/star.dat", archive);
  test::SlotStateGuard fresh;
  test::SilentWindow window;
  // EXPECT and not ASSERT, since the fatal form returns without a value and does not compile in a
  // function that has to return one.
  EXPECT_EQ(run_install(fs, "/g/", folders_of_program("/pkg/star-cz", '/'), window),
            InstallResult::Completed);
  // The order counts: originals first, then translated, each time star.exe before star.dat. A swap
  // would still compile, as the four values come from the same function.
  return {label, fingerprint_of_bytes(exe), fingerprint_of_bytes(archive),
          fingerprint_of_bytes(fs.content("/g/star.exe")),
          fingerprint_of_bytes(fs.content("/g/data/star.dat"))};
}

TEST(PackageBuild, CopiesTheProgramsTheTextDataAndAloneIntoANewFolder) {
  MemoryFileSystem fs;
  set_up(fs);
  Printed printed;
  ASSERT_EQ(build(fs, printed), 0) << printed.out;
  // The program names are added afterwards, so both lists are sorted before the comparison.
  // Comparing the whole list also catches a file that should not be in the package.
  std::vector<std::string> expected = {"CTIME.TXT",       "alone/config.bsp", "alone/cti_mne.txt",
                                       "alone/sound.bat", "alone/star.txt",   "alone/svitek.txt",
                                       "data/A.DAT",      "data/DUMMY"};
  for (const std::string& program : installer_programs()) expected.push_back(program);
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> got = fs.all_files("/work/out");
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, expected);
  EXPECT_EQ(fs.content("/work/out/data/A.DAT"), "new!");
  EXPECT_EQ(fs.content("/work/out/alone/star.txt"), "5\r\nNEW\r\nOLD\r\n");
  EXPECT_EQ(fs.content("/work/out/" + installer_programs()[1]), "program " + installer_programs()[1]);
  EXPECT_EQ(fs.content("/work/out/CTIME.TXT"), kText);  // byte for byte: no line ends or mark changed
  EXPECT_NE(printed.out.find("Package written to /work/out/: " + installer_programs()[0] + ", " +
                             installer_programs()[1] + ", CTIME.TXT, data/ (2 files), alone/ (5 files).\n"),
            std::string::npos)
      << printed.out;
  // err carries the warnings; a sound content folder must give none.
  EXPECT_EQ(printed.err, "");
}

// One way to spoil the sound content of set_up and the exact output it must lead to. Only a case
// about the output's place needs its own value for out.
struct Refusal {
  const char* what;
  std::function<void(MemoryFileSystem&)> spoil;
  // Several problems are joined by "\nproblem: ", so a text with two line feeds stands for three
  // problems. The test takes its expected count from this.
  std::string problems;  // the problem lines, without "problem: " before the first
  std::string out = "/work/out";
};

const std::vector<Refusal>& refusals() {
  static const std::vector<Refusal> cases = {
      {"a backup", [](MemoryFileSystem& fs) { fs.put("/content/data/A.DAT.bak", "x"); },
       "data/: 1 backup file (*.bak): remove it from the package: A.DAT.bak"},
      {"an editor's backup", [](MemoryFileSystem& fs) { fs.put("/content/data/A.DAT~", "x"); },
       "data/: 1 editor backup (*~): remove it from the package: A.DAT~"},
      {"Windows' thumbnails", [](MemoryFileSystem& fs) { fs.put("/content/data/thumbs.DB", "x"); },
       "data/: 1 Windows thumbnail cache (Thumbs.db): remove it from the package: thumbs.DB"},
      {"desktop.ini in alone/", [](MemoryFileSystem& fs) { fs.put("/content/alone/desktop.ini", "x"); },
       "alone/: 1 Windows folder settings file (desktop.ini): remove it from the package: desktop.ini"},
      {"a hidden .DS_Store", [](MemoryFileSystem& fs) { fs.put("/content/data/.DS_Store", "x"); },
       "data/: 1 macOS folder file (.DS_Store): remove it from the package: .DS_Store"},
      {"a backup of a device name, named once",
       [](MemoryFileSystem& fs) { fs.put("/content/data/CON.TXT.bak", "x"); },
       "data/: 1 backup file (*.bak): remove it from the package: CON.TXT.bak"},
      {"a backup's copy is an editor's backup, named once",
       [](MemoryFileSystem& fs) { fs.put("/content/data/A.bak~", "x"); },
       "data/: 1 editor backup (*~): remove it from the package: A.bak~"},
      {"left-overs of two kinds, first of all",
       [](MemoryFileSystem& fs) {
         // Five backups show the shortened form: three names in order, then "and 2 more", while
         // two names are joined by "and". C.BAK counts too, so case does not matter. The
         // left-overs come before the device name nul, whatever the order of the files.
         fs.put("/content/data/nul", "x");
         for (const char* name : {"D.bak", "A.bak", "C.BAK", "B.bak", "E.bak"})
           fs.put("/content/data/" + std::string(name), "x");
         fs.put("/content/data/A~", "x");
         fs.put("/content/data/B~", "x");
       },
       "data/: 5 backup files (*.bak): remove them from the package: A.bak, B.bak, C.BAK and 2 more\n"
       "problem: data/: 2 editor backups (*~): remove them from the package: A~ and B~\n"
       "problem: data/nul: the name is a Windows device name: no entry of the archive can have this name, so "
       "the installer would never use it"},
      {"a folder in data/",
       [](MemoryFileSystem& fs) {
         // One folder holds a file and the other is empty: both are problems. A.DAT inside sub/
         // does not count as the A.DAT of data/ itself.
         fs.put("/content/data/sub/A.DAT", "x");
         fs.make_folder("/content/data/empty");
       },
       "data/empty/ is a folder: the installer takes only the files in data/ itself and would never use it; "
       "move the files it holds into data/ or remove it\n"
       "problem: data/sub/ is a folder: the installer takes only the files in data/ itself and would never "
       "use it; move the files it holds into data/ or remove it"},
      {"a device name", [](MemoryFileSystem& fs) { fs.put("/content/data/nul.txt", "x"); },
       "data/nul.txt: the name is a Windows device name: no entry of the archive can have this name, so the "
       "installer would never use it"},
      {"a name ending in a dot", [](MemoryFileSystem& fs) { fs.put("/content/data/A.", "x"); },
       "data/A.: the name ends in a dot or a blank: no entry of the archive can have this name, so the "
       "installer would never use it"},
      {"a name longer than a slot",
       [](MemoryFileSystem& fs) { fs.put("/content/data/ABCDEFGHIJKLMNOPQ.TXT", "x"); },
       "data/ABCDEFGHIJKLMNOPQ.TXT: the name is longer than a directory slot (20 bytes): no entry of the "
       "archive can have this name, so the installer would never use it"},
      {"an empty data/",
       [](MemoryFileSystem& fs) {
         // Deleting the files leaves the folder standing, which is the difference from the next
         // case: there the folder goes too and the message speaks of an unreadable data/.
         fs.delete_file("/content/data/A.DAT");
         fs.delete_file("/content/data/DUMMY");
       },
       "data/ is empty: the install would put no translated file into the archive"},
      {"no data/",
       [](MemoryFileSystem& fs) {
         fs.delete_file("/content/data/A.DAT");
         fs.delete_file("/content/data/DUMMY");
         fs.remove_folder("/content/data");
       },
       "the content has no readable data/ folder (Invalid filename): the install would stop at the "
       "unpacking"},
      {"a missing extra file", [](MemoryFileSystem& fs) { fs.delete_file("/content/alone/svitek.txt"); },
       "alone/svitek.txt is missing from the package"},
      {"no patch list", [](MemoryFileSystem& fs) { fs.delete_file("/content/alone/star.txt"); },
       "alone/star.txt is missing from the package"},
      {"LF line ends", [](MemoryFileSystem& fs) { fs.put("/content/alone/star.txt", "5\nNEW\nOLD\n"); },
       "alone/star.txt line 1: a line ends in LF without CR (3 such line ends): the installer ends lines at "
       "CR "
       "only, so the LF would become part of the texts; save the list with CR LF line ends"},
      {"CR line ends", [](MemoryFileSystem& fs) { fs.put("/content/alone/star.txt", "5\r\nNEW\rOLD\r\n"); },
       "alone/star.txt line 2: a line ends in CR without LF (1 such line ends): save the list with CR LF "
       "line "
       "ends"},
      {"texts of different lengths",
       [](MemoryFileSystem& fs) { fs.put("/content/alone/star.txt", "5\r\nNEW\r\nOLD\r\n9\r\nAB\r\nC\r\n"); },
       "alone/star.txt line 4: the replacement has 2 bytes, the expected text 1: both texts must have the "
       "same "
       "length"},
      {"an empty replacement",
       [](MemoryFileSystem& fs) { fs.put("/content/alone/star.txt", "5\r\n\r\nOLD\r\n"); },
       "alone/star.txt line 1: the replacement text is empty: nothing to patch"},
      {"a blank tail",
       [](MemoryFileSystem& fs) { fs.put("/content/alone/star.txt", "5\r\nNEW\r\nOLD\r\n\r\n"); },
       "alone/star.txt line 4: blank lines after the last patch: the install would stop here with an I/O "
       "error"},
      {"blank lines 10 and 11",
       [](MemoryFileSystem& fs) {
         fs.put("/content/alone/star.txt", "5\r\nNEW\r\nOLD\r\n6\r\nEW\r\nLD\r\n7\r\nW\r\nD\r\n\r\n \r\n");
       },
       "alone/star.txt line 10: blank lines after the last patch: the install would stop here with an I/O "
       "error"},
      {"a blank line counted before a patch",
       [](MemoryFileSystem& fs) {
         fs.put("/content/alone/star.txt", "5\r\nNEW\r\nOLD\r\n\r\n6\r\nEWW\r\nLD\r\n");
       },
       "alone/star.txt line 5: the replacement has 3 bytes, the expected text 2: both texts must have the "
       "same length"},
      {"a line after an LF alone",
       [](MemoryFileSystem& fs) { fs.put("/content/alone/star.txt", "5\r\nNEW\nOLD\r\n9\rAB\r\nCD\r\n"); },
       "alone/star.txt line 2: a line ends in LF without CR (1 such line ends): the installer ends lines at "
       "CR only, so the LF would become part of the texts; save the list with CR LF line ends\n"
       "problem: alone/star.txt line 4: a line ends in CR without LF (1 such line ends): save the list with "
       "CR LF line ends"},
      {"position 0", [](MemoryFileSystem& fs) { fs.put("/content/alone/star.txt", "0\r\nNEW\r\nOLD\r\n"); },
       "alone/star.txt line 1: position 0 is before the first byte: the install would stop here with an I/O "
       "error"},
      {"no number", [](MemoryFileSystem& fs) { fs.put("/content/alone/star.txt", "5x\r\nNEW\r\nOLD\r\n"); },
       "alone/star.txt line 1: invalid position number: the install would stop here with \"Invalid numeric "
       "input\""},
      {"a program missing", [](MemoryFileSystem& fs) { fs.delete_file("/kit/" + installer_programs()[0]); },
       "the installer program " + installer_programs()[0] + " is not beside the tool in /kit/"},
      {"the player's text missing", [](MemoryFileSystem& fs) { fs.delete_file("/kit/CTIME.TXT"); },
       "the player's text CTIME.TXT is not beside the tool in /kit/"},
      {"OUT already there", [](MemoryFileSystem& fs) { fs.make_folder("/work/out"); },
       "/work/out already exists: the package goes into a new folder"},
      {"OUT is a file", [](MemoryFileSystem& fs) { fs.put("/work/out", ""); },
       "/work/out already exists: the package goes into a new folder"},
      {"OUT's folder missing", [](MemoryFileSystem&) {}, "the folder /none for /none/out does not exist",
       "/none/out"},
  };
  return cases;
}

// A refusal is a normal result: status 1 and a full list of problems on out, not an exception. The
// output is compared as a whole, so an extra problem or a wrong count fails the test.
TEST(PackageBuild, EachProblemRefusesTheBuildAndWritesNothing) {
  for (const Refusal& c : refusals()) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    set_up(fs);
    c.spoil(fs);
    // Taken after the spoiling, so that the case's own change belongs to the state that must stay.
    const auto before = everything(fs);
    // The map of files cannot show a folder, and in one case /work/out exists beforehand. The
    // build must then leave it there, and in the others it must not create it.
    const bool out_there = fs.folder_exists(c.out);
    // One more than the line feeds: no line feed is "1 problem", two are "3 problems".
    const auto lines = 1 + std::count(c.problems.begin(), c.problems.end(), '\n');
    Printed printed;
    EXPECT_EQ(build(fs, printed, c.out), 1);
    EXPECT_EQ(printed.out, "problem: " + c.problems + "\n" +
                               (lines == 1 ? "1 problem" : std::to_string(lines) + " problems") +
                               ": nothing written.\n");
    EXPECT_EQ(everything(fs), before);
    EXPECT_EQ(fs.folder_exists(c.out), out_there);
  }
}

// Without the programs the package needs 64 bytes: 7 for the text, 4 for data/ and 53 for alone/.
// The largest spare, 60, is below that, so each round must run out of space whatever the programs'
// size.
TEST(PackageBuild, AFailureWhileCopyingLeavesNothingBehind) {
  // Fails on a program, on the player's text, in data/, in alone/.
  for (const std::int64_t spare : {0, 20, 36, 40, 60}) {
    SCOPED_TRACE(spare);
    MemoryFileSystem fs;
    set_up(fs);
    const auto before = everything(fs);
    // Set after set_up and counted from what is used already, so exactly spare more bytes fit.
    fs.set_quota(fs.used() + spare);  // the disk fills up while the package is written
    Printed printed;
    try {
      // A full disk must come out as an exception. If build returned instead, the next line would
      // record the failure.
      build(fs, printed);
      ADD_FAILURE() << "no failure";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("; nothing of /work/out/ is left"), std::string::npos) << e.what();
    }
    EXPECT_EQ(everything(fs), before);
    // Asked separately, because an empty /work/out would not show in the comparison of the files.
    EXPECT_FALSE(fs.folder_exists("/work/out"));
  }
}

// With a game the build also needs that game to fit the content. Each case changes the game or the
// content, and the output folder must exist exactly when the status is 0.
TEST(PackageBuild, WithTheGameItRunsThePackageCheckToo) {
  struct Case {
    const char* what;
    std::function<void(MemoryFileSystem&)> game;
    int status;
    const char* says;
  } cases[] = {
      {"a fresh game", [](MemoryFileSystem&) {}, 0,
       "Result: the package is complete and every patch applies."},
      {"a game that holds the translation",
       [](MemoryFileSystem& fs) {
         // Both halves are needed here: the translated entry in the archive and NEW in star.exe.
         // The package itself is sound, so the only reason to refuse is that the game is no clean
         // copy.
         fs.put("/game/data/star.dat",
                test::ArchiveBuilder().entry("A.DAT", "new!").entry("B.DAT", "bbb").bytes());
         fs.put("/game/star.exe", "xxxxNEWxxx");
       },
       1,
       "problem: /game holds this translation already (installed there before): --game needs a clean copy "
       "of the game, as the players have it\n"},
      {"a file that matches no entry", [](MemoryFileSystem& fs) { fs.put("/content/data/C.DAT", "c"); }, 1,
       "problem: C.DAT matches no entry; closest entry name: B.DAT\n"},  // A.DAT is shipped
      {"a patch that does not apply", [](MemoryFileSystem& fs) { fs.put("/game/star.exe", "xxxxOLxxxx"); }, 1,
       "problem: 1 of 1 patches do not apply fully to star.exe\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    set_up(fs);
    c.game(fs);
    Printed printed;
    EXPECT_EQ(build(fs, printed, "/work/out", "/game"), c.status) << printed.out;
    // Only a part of the output is compared, since the report of the package check is printed
    // along with it.
    EXPECT_NE(printed.out.find(c.says), std::string::npos) << printed.out;
    EXPECT_EQ(fs.folder_exists("/work/out"), c.status == 0);
  }
}

// The build has to find the translated fingerprints by running the install on a scratch copy of
// each game. The test compares them with the results of as_installed and then looks for traces of
// those runs.
TEST(PackageBuild, ListsEachGameVersionAsTheInstallMakesIt) {
  MemoryFileSystem fs;
  set_up(fs);
  add_second_version(fs);
  fs.set_read_only("/game2/star.exe", true);  // a clean copy kept read-only is copied for its run
  const auto before = everything(fs);
  Printed printed;
  // The first label is given; the second is empty and comes from the folder, without the slash at
  // its end: "/game2/" becomes game2.
  ASSERT_EQ(build(fs, printed, "/work/out", {{"/game", "CD 1.04"}, {"/game2/", ""}}), 0) << printed.out;
  const std::vector<GameVersion> expected = {as_installed(fs, "/game", "CD 1.04"),
                                             as_installed(fs, "/game2", "game2")};
  // Guards the comparison itself: if the install changed nothing, equal lists would prove little.
  EXPECT_NE(expected[0].translated_exe, expected[0].original_exe);
  // B.DAT differs between the two games and is followed by END in the second, so its "cccc"
  // survives the rebuild and the two results differ.
  EXPECT_NE(expected[1].translated_dat, expected[0].translated_dat);
  EXPECT_EQ(fs.content("/work/out/alone/versions.txt"), format_game_versions(expected));
  // Six files now: the five of the content and versions.txt. The literal is split after \x9E
  // because the C of CD would be read as a hex digit; the g of game2 is none and needs no split.
  EXPECT_NE(printed.out.find("alone/ (6 files).\nalone/versions.txt lists 2 game versions: \xE2\x80\x9E"
                             "CD 1.04\xE2\x80\x9C, \xE2\x80\x9Egame2\xE2\x80\x9C; the installer refuses any "
                             "other game and can put the original back.\n"),
            std::string::npos)
      << printed.out;
  // The runs leave nothing: no scratch game, data/ as shipped, the games as they were.
  auto after = everything(fs);
  std::vector<std::string> written;
  for (const auto& [path, bytes] : after) {
    // "/work/out/" has 10 characters, so substr(10) leaves the path inside the package. The map is
    // ordered by path, so written comes out sorted and only the expected list needs sorting.
    if (path.rfind("/work/out/", 0) == 0) written.push_back(path.substr(10));
  }
  std::vector<std::string> package = {"CTIME.TXT",          "alone/config.bsp", "alone/cti_mne.txt",
                                      "alone/sound.bat",    "alone/star.txt",   "alone/svitek.txt",
                                      "alone/versions.txt", "data/A.DAT",       "data/DUMMY"};
  for (const std::string& program : installer_programs()) package.push_back(program);
  std::sort(package.begin(), package.end());
  EXPECT_EQ(written, package);
  // With the package taken out, the rest must equal the state before the build, which covers the
  // content folder and both games, the read-only star.exe among them.
  std::erase_if(after, [](const auto& file) { return file.first.rfind("/work/out/", 0) == 0; });
  EXPECT_EQ(after, before);
  // The scratch game lies inside the new package, where a forgotten folder would be shipped. Empty
  // folders are not in the map, hence the question of its own.
  EXPECT_FALSE(fs.folder_exists("/work/out/.star-cz-scratch-game"));
}

TEST(PackageBuild, AVersionWithoutALabelTakesItsFolderName) {
  // Started in /home/me/STAR.
  class Here final : public files::Host {
   public:
    std::string program_path() override { return "/kit/star-cz-tool"; }
    // The slash at the end is there on purpose: "." must still give STAR and not an empty name.
    std::string current_folder() override { return "/home/me/STAR/"; }
    std::vector<std::string> drives() override { return {}; }
  } here;
  const struct {
    const char* dir;
    const char* label;
  } cases[] = {
      {"/games/CD", "CD"},
      {"/games/GOG 1.2/", "GOG 1.2"},
      {"C:\\Hry\\STAR\\", "STAR"},
      {"STAR", "STAR"},
      {".", "STAR"},
      {"..", ""},
      {"/", ""},
  };
  // Both kinds of slash separate names, and one at the end is dropped. For ".." and "/" there is
  // no name to take, so the label is empty, and a build with an empty label is refused.
  for (const auto& c : cases) EXPECT_EQ(default_label(here, c.dir), c.label) << c.dir;
}

TEST(PackageBuild, TheContentsOwnListIsShippedWithoutGamesAndLeftOutWithThem) {
  MemoryFileSystem fs;
  set_up(fs);
  // Both lists in this test describe the same game, so they differ only in the label: "mine" or
  // "theirs" tells which one was shipped.
  const std::string own = format_game_versions({as_installed(fs, "/game", "mine")});
  fs.put("/content/alone/versions.txt", own);
  Printed without;
  ASSERT_EQ(build(fs, without, "/work/out"), 0) << without.out;
  EXPECT_EQ(fs.content("/work/out/alone/versions.txt"), own);
  EXPECT_NE(without.out.find("alone/versions.txt is shipped as it stands"), std::string::npos) << without.out;
  // The notice that no versions are listed would be wrong here, since the content brings its own
  // list.
  EXPECT_EQ(without.out.find(kNoVersionsListed), std::string::npos) << without.out;
  Printed with;
  // A second output folder, because /work/out exists by now and would be refused. The given game
  // wins over the content's list, which stays in /content but is not copied.
  ASSERT_EQ(build(fs, with, "/work/out2", {{"/game", "theirs"}}), 0) << with.out;
  EXPECT_EQ(fs.content("/work/out2/alone/versions.txt"),
            format_game_versions({as_installed(fs, "/game", "theirs")}));
  EXPECT_NE(with.out.find("alone/versions.txt of the content is left out"), std::string::npos) << with.out;

  // A list that does not read is refused, as the installer would refuse it.
  fs.put("/content/alone/versions.txt", "version CD\r\noriginal star.exe 12 abc\r\n");
  Printed bad;
  EXPECT_EQ(build(fs, bad, "/work/out3"), 1);
  EXPECT_EQ(
      bad.out,
      "problem: alone/versions.txt line 2: bad SHA-256 \"abc\" of original star.exe (3 characters): 64 hex "
      "digits: the installer would refuse to install from this package\n1 problem: nothing written.\n");
}

TEST(PackageBuild, AListOfVersionsNeedsFullMatchesLabelsOfTheirOwnAndOtherOriginals) {
  // Ends each of the three patch messages below. When versions are listed, a patch must match in
  // full, because the expected text is what puts the original bytes back.
  const std::string rest =
      ": each expected text must be the bytes of each listed version, so that the installer can take the "
      "patches out again";
  struct Case {
    const char* what;
    std::function<void(MemoryFileSystem&)> make;
    std::vector<GameToList> games;
    // Other problems may come along with it, so the test looks for this one in the output and does
    // not compare the whole.
    std::string problem;  // one of the problem lines
  } cases[] = {
      {"a patch that matches a version in part",
       [](MemoryFileSystem& fs) { fs.put("/game2/star.exe", "yxxxOLxxxx"); },
       {{"/game", "CD"}, {"/game2", "GOG"}},
       "alone/star.txt line 1: in version \xE2\x80\x9EGOG\xE2\x80\x9C (/game2/star.exe) the patch applies "
       "partly: "
       "2 of 3 bytes; first difference at position 7: found 0x78 'x', expected 0x44 'D'" +
           rest},
      {"a patch whose bytes hold part of the replacement already",
       [](MemoryFileSystem& fs) { fs.put("/game2/star.exe", "yxxxOLWxxx"); },
       {{"/game", "CD"}, {"/game2", "GOG"}},
       "alone/star.txt line 1: in version \xE2\x80\x9EGOG\xE2\x80\x9C (/game2/star.exe) the expected text "
       "differs "
       "from star.exe in 1 of 3 bytes, which hold the replacement already" +
           rest},
      {"a patch that matches nowhere",
       [](MemoryFileSystem& fs) { fs.put("/game2/star.exe", "yxxxabcxxx"); },
       {{"/game2", ""}},
       "alone/star.txt line 1: in version \xE2\x80\x9Egame2\xE2\x80\x9C (/game2/star.exe) the patch does not "
       "apply: "
       "0 of 3 bytes; first difference at position 5: found 0x61 'a', expected 0x4F 'O'" +
           rest},
      {"two labels alike",
       [](MemoryFileSystem&) {},
       {{"/game", "CD"}, {"/game2", "CD"}},
       "--game /game and --game /game2 have the same label \xE2\x80\x9E"
       "CD\xE2\x80\x9C: give each version a label of its own with --label LABEL"},
      {"two folders of one name",
       [](MemoryFileSystem& fs) { add_second_version(fs, "/other/game"); },
       {{"/game", ""}, {"/other/game", ""}},
       "--game /game and --game /other/game have the same label \xE2\x80\x9E"
       "game\xE2\x80\x9C: give each version a label of its own with --label LABEL"},
      {"one version given twice",
       [](MemoryFileSystem& fs) {
         // Same bytes under another folder: the labels game and copy differ, so only a comparison
         // of the contents can find that the version is given twice.
         fs.put("/copy/data/star.dat", fs.content("/game/data/star.dat"));
         fs.put("/copy/star.exe", fs.content("/game/star.exe"));
       },
       {{"/game", ""}, {"/copy", ""}},
       "--game /copy holds the same star.exe and data/star.dat as --game /game: one version given twice"},
      {"a label the list cannot hold",
       [](MemoryFileSystem&) {},
       {{"/game", "CD\x01"}},
       "--game /game: the label \"CD\x01\" holds a control character: give its version a label with --label "
       "LABEL"},
      {"a folder without a name of its own",
       [](MemoryFileSystem&) {},
       {{"/", ""}},
       "--game /: the label \"\" is empty: give its version a label with --label LABEL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    set_up(fs);
    // Comes before make, so that a case can overwrite /game2/star.exe. With "yxxxOLxxxx" bytes 5
    // and 6 match and byte 7 is x instead of D: 2 of 3. With "yxxxOLWxxx" byte 7 is the W of NEW,
    // so it holds the replacement already.
    add_second_version(fs);
    c.make(fs);
    const auto before = everything(fs);
    Printed printed;
    EXPECT_EQ(build(fs, printed, "/work/out", c.games), 1);
    // The line feed in front makes sure that the problem starts a line of its own after earlier
    // output.
    EXPECT_NE(printed.out.find("\nproblem: " + c.problem + "\n"), std::string::npos) << printed.out;
    EXPECT_EQ(everything(fs), before);
    EXPECT_FALSE(fs.folder_exists("/work/out"));
  }
}

// A first run without a fault counts the operations and records the complete result. Then a new
// build is run for each chosen operation, with that one failing, and must end in one of three
// ways: complete, as before, or with a message that says what stays.
TEST(PackageBuild, AFailureInABuildWithAGameLeavesNothingOrSaysWhatStays) {
  MemoryFileSystem clean;
  set_up(clean);
  const std::vector<GameToList> games = {{"/game", "CD"}};
  Printed reference;
  files::FaultyFileSystem counting(clean);
  ASSERT_EQ(build(counting, reference, "/work/out", games), 0) << reference.out;
  const long operations = counting.operations();
  const auto complete = everything(clean);
  // Every operation of the end (the run's last stages, the fingerprints, the
  // scratch game removed, the list written), one in seven before it.
  constexpr long kEnd = 400;
  // The step depends on the operation just tried. With 1000 operations the loop takes 1, 8 and so
  // on to 596, then 603, and from there each one to 1000. With 400 or fewer it tries them all.
  for (long at = 1; at <= operations; at += at < operations - kEnd ? 7 : 1) {
    SCOPED_TRACE(at);
    MemoryFileSystem fs;
    set_up(fs);
    const auto before = everything(fs);
    files::FaultyFileSystem faulty(fs);
    std::string kinds;
    faulty.trace(&kinds);
    faulty.arm(at, kDiskFull);
    Printed printed;
    std::string failure;
    // Stays -1 when build throws, so an exception cannot be taken for a finished build.
    int status = -1;
    try {
      status = build(faulty, printed, "/work/out", games);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    // A fault need not stop the build. If it reports success all the same, the package must be
    // complete and nothing else may be left.
    if (status == 0) {
      EXPECT_EQ(everything(fs), complete);
    } else if (failure.find("is incomplete: remove it") != std::string::npos) {
      // Operations count from 1 and the trace string from 0, hence the minus one. Remains are
      // accepted only where the failing operation was itself a deletion; after another fault the
      // build must clean up.
      EXPECT_EQ(kinds[static_cast<std::size_t>(at) - 1], 'q') << failure;  // a deletion refused
    } else {
      // Reached by an exception and by a returned refusal alike. The state is read from fs
      // directly, past the faulty layer, so the check cannot run into the fault.
      EXPECT_EQ(everything(fs), before) << failure << printed.out;
    }
  }
}

// The check of the content and the check with the game both see the missing file. The problem line
// must be followed at once by "1 problem", so naming it twice would fail.
TEST(PackageBuild, AProblemTheGameCheckAlsoFindsIsNamedOnce) {
  MemoryFileSystem fs;
  set_up(fs);
  fs.delete_file("/content/alone/svitek.txt");
  Printed printed;
  EXPECT_EQ(build(fs, printed, "/work/out", "/game"), 1);
  EXPECT_NE(printed.out.find("\nproblem: alone/svitek.txt is missing from the package\n1 problem: nothing "
                             "written.\n"),
            std::string::npos)
      << printed.out;
}

TEST(PackageBuild, AUtf8TextIsAWarningOnly) {
  MemoryFileSystem fs;
  set_up(fs);
  // N and the two bytes of the UTF-8 letter make 3 bytes, the length of OLD. The list is sound in
  // form, so only the encoding is left to complain about.
  fs.put("/content/alone/star.txt", "5\r\nN\xC3\x89\r\nOLD\r\n");
  Printed printed;
  EXPECT_EQ(build(fs, printed), 0) << printed.out;
  // The whole of err is compared, so the warning must come just once. The status stays 0, as the
  // package is still built.
  EXPECT_EQ(
      printed.err,
      "warning: alone/star.txt line 1: the text at position 5 looks like UTF-8; the game expects its own "
      "8-bit encoding (code page 1250)\n");
}

}  // namespace
}  // namespace starcz::tool
