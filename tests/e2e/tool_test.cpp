// The real star-cz-tool on the demo game and package, and on small files:
// every command's main path, its errors and its exit status.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "archive/unpack.h"
#include "e2e/demo_lists.h"
#include "e2e/programs.h"
#include "game/fingerprint.h"
#include "game/game_versions.h"
#include "support/test_util.h"
#include "synthetic/archive_fixture.h"

#if defined(STARCZ_TOOL_PATH) && defined(STARCZ_DEMO_PATH)

namespace starcz::test {
namespace {

// Starts the real tool program with the given arguments and hands back its exit status and both
// output streams. Carriage returns are taken out of stderr alone, and on Windows alone, so
// messages can be compared with "\n" there. Stdout stays byte for byte as it came, since "patch
// make" without -o writes a list there whose CR LF line ends are part of the result.
RunResult tool(const std::vector<std::string>& args) {
  // TMPDIR keeps the scratch file of "patch make" to stdout away from other runs.
  RunResult r = run(tool_program(), args);
#ifdef _WIN32
  std::erase(r.err, '\r');  // the console's text mode; stdout carries bytes
#endif
  return r;
}

// A plain substring search, so a test can pin one phrase without fixing the text around it. An
// empty part is found in every text and would prove nothing.
bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Takes a snapshot of a folder tree: relative path to content, sorted by path, so two trees
// compare with == whatever order the directory iterator gives. Folders themselves are not
// recorded, so an empty folder added or lost goes unseen, and so do changed permissions or times.
std::map<std::string, std::string> folder_bytes(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    // is_regular_file follows a symbolic link to its file, and fs::relative resolves links too, so
    // a linked file would be stored under its target's path, not the link's. Take snapshots of a
    // folder before putting links into it.
    if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = read_bytes(e.path());
  }
  return files;
}

// Gives each test its own demo game and translation package, made afresh by the real demo program
// in a temporary folder. Tests may therefore rename, damage, install or delete anything under tmp
// without affecting one another.
class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The demo goes to the folder "demo" under tmp, and the two paths set below must match the
    // layout the program makes there. A fatal failure in SetUp keeps the test body from running,
    // so no test works on a demo that was not made.
    RunResult made = run(demo_program(), {tmp.dir() + "demo"});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    package = tmp.path() / "demo/package";
    game = tmp.path() / "demo/game";
  }

  // A translated executable: the demo's texts in Czech (code page 1250).
  fs::path translated_exe() {
    std::string exe = read_bytes(game / "star.exe");
    // Each replacement is exactly as long as the range it overwrites: 19 bytes here, with three
    // spaces as padding, and 10 bytes below. The size and every other offset stay as they were,
    // which "patch make" demands. The two ranges lie far apart and so give the two patches the
    // tests count.
    exe.replace(0x1000, 19, "V\xEDtejte ve m\xECst\xEC   ");
    exe.replace(0x2000, 10, "Nahr\xE1t hru");
    const fs::path out = tmp.path() / "translated.exe";
    write_bytes(out, exe);
    return out;
  }

  TempDir tmp;
  fs::path package;
  fs::path game;
};

// Runs the tool on command lines that need no real files: the arguments are wrong, or ask for help
// or the version, so names such as "a" and "b" never have to exist. Texts that several rows look
// for in the same help are separate rows, so a failure names the missing one.
TEST(ToolUsage, HelpAndUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    // The exit statuses these tests rely on: 0 for success, 1 when the work failed or problems
    // were found, 2 for a wrong command line. A run ended by Ctrl-C gives 130.
    int status;
    const char* says;  // on stderr for errors, on stdout for help
  } cases[] = {
      {{"--help"}, 0, "package check PACKAGE_DIR GAME_DIR"},
      {{"archive", "list", "-h"}, 0, "usage:"},
      {{}, 2, "no command given"},
      {{"patch"}, 2, "'patch' needs a command: make or check"},
      {{"bogus"}, 2, "unknown command 'bogus'"},
      {{"--bogus"}, 2, "unknown option --bogus"},
      {{"--version"}, 0, "star-cz-tool "},
      {{"package", "check", "a", "b", "--version"}, 0, "star-cz-tool "},
      {{"patch", "check", "a", "b", "--strict"},
       2,
       "--strict belongs to 'package check' and 'package build' only"},
      {{"--help"}, 0, "files of data/ ending\nin .TXT or .LTX"},
      {{"patch", "frob", "a", "b"}, 2, "unknown command 'patch frob'"},
      {{"patch", "make", "a"}, 2, "'patch make' takes 2 arguments, not 1"},
      {{"archive", "list", "a", "b"}, 2, "'archive list' takes 1 file, not 2"},
      {{"archive", "list", "a", "--json", "-o", "x"}, 2, "-o belongs to 'patch make' only"},
      {{"patch", "check", "a", "b", "--json"}, 2, "--json belongs to 'archive list' only"},
      {{"patch", "make", "a", "b", "-o"}, 2, "-o needs a file name"},
      {{"package", "check", "a", "b", "--force"}, 2, "--force belongs to 'patch make -o FILE' only"},
      {{"patch", "make", "a", "b", "--force"}, 2, "--force belongs to 'patch make -o FILE' only"},
      {{"--help"}, 0, "refused, and kept, unless --force is given"},
      {{"--help"}, 0, "the player's text CTIME.TXT beside this tool"},
      {{"--help"}, 0, "package build CONTENT_DIR OUT_DIR [--game GAME_DIR [--label LABEL]]..."},
      {{"--help"}, 0, "more than a tenth of the 1242 slots hold names the installer"},
      {{"package", "build", "a"}, 2, "'package build' takes 2 arguments, not 1"},
      {{"package", "check", "a", "b", "--game", "g"}, 2, "--game belongs to 'package build' only"},
      {{"package", "build", "a", "b", "--game"}, 2, "--game needs a folder"},
      {{"package", "build", "a", "b", "--label", "CD"}, 2, "--label follows the --game GAME_DIR it names"},
      {{"package", "build", "a", "b", "--game", "g", "--label"}, 2, "--label needs a text"},
      {{"package", "build", "a", "b", "--game", "g", "--label", "CD", "--label", "GOG"},
       2,
       "only one --label for each --game"},
      {{"package", "check", "a", "b", "--game", "g", "--label", "CD"},
       2,
       "--game and --label belong to 'package build' only"},
  };
  for (const Case& c : cases) {
    const RunResult r = tool(c.args);
    EXPECT_EQ(r.exit_code, c.status) << c.says;
    // The status decides the stream to search, so a usage error printed to stdout, or help printed
    // to stderr, fails here even with the right words.
    EXPECT_TRUE(contains(c.status == 0 ? r.out : r.err, c.says)) << c.says << "\n" << r.out << r.err;
    if (c.status == 2) {  // the usage lists every command
      EXPECT_TRUE(contains(r.err, "usage: star-cz-tool patch make")) << c.says;
      EXPECT_TRUE(contains(r.err, "star-cz-tool package build")) << c.says;
    }
  }
}

// Follows one list through its whole life: made from two executables, checked against each of
// them, then installed by the real installer. The last comparison closes the circle, as the
// installed star.exe must equal the translated one the list was made from.
TEST_F(ToolTest, PatchMakeGivesAListThatChecksAndInstalls) {
  const fs::path translated = translated_exe();
  const fs::path list = tmp.path() / "star.txt";
  const RunResult to_file =
      tool({"patch", "make", (game / "star.exe").string(), translated.string(), "-o", list.string()});
  ASSERT_EQ(to_file.exit_code, 0) << to_file.err;
  // The summary belongs on stderr even with -o, because without -o stdout carries the list itself
  // and any extra line would become part of it.
  EXPECT_EQ(to_file.out, "");
  EXPECT_TRUE(contains(to_file.err, "2 patches"));
  const RunResult to_stdout = tool({"patch", "make", (game / "star.exe").string(), translated.string()});
  ASSERT_EQ(to_stdout.exit_code, 0) << to_stdout.err;
  EXPECT_EQ(to_stdout.out, read_bytes(list));
  // Positions in a list count from 1: the first changed byte is at offset 0x1000, which is 4096,
  // so the first line reads 4097. With CR LF that line is the six bytes compared here.
  EXPECT_EQ(read_bytes(list).substr(0, 6), "4097\r\n");
  EXPECT_FALSE(fs::exists(list.string() + ".tmp"));

  const RunResult fresh = tool({"patch", "check", list.string(), (game / "star.exe").string()});
  EXPECT_EQ(fresh.exit_code, 0) << fresh.out;
  EXPECT_TRUE(contains(fresh.out, "2 patches: 2 apply fully, 0 already applied"));
  // Against the translated executable the same two patches count as already applied, and that is
  // still success. Checking a game that has the translation must not look like an error.
  const RunResult again = tool({"patch", "check", list.string(), translated.string()});
  EXPECT_EQ(again.exit_code, 0) << again.out;
  EXPECT_TRUE(contains(again.out, "2 patches: 0 apply fully, 2 already applied"));

  // The installer's patcher, run by the real installer, gives the translation.
  fs::remove(package / "alone/star.txt");  // mingw's overwrite takes two files on one drive for one
  // Called without options, copy_file fails when the target exists, so the demo's own list has to
  // be removed first.
  fs::copy_file(list, package / "alone/star.txt");
  fs::copy_file(cli_program(), package / program_file("star-cz-cli"));
  // The installer is started from inside the package, where it finds the list just copied, and
  // gets the game folder with a trailing slash as its argument.
  const RunResult installed = run((package / program_file("star-cz-cli")).string(), {game.string() + "/"});
  ASSERT_EQ(installed.exit_code, 0) << installed.err;
  EXPECT_EQ(read_bytes(game / "star.exe"), read_bytes(translated));
}

// A list ends its lines at CR and overwrites bytes in place, so it can hold neither a replacement
// with a CR in it nor a change of file size. Each such pair, and a missing file, must be refused
// with exit status 1 and leave nothing behind.
TEST_F(ToolTest, PatchMakeRefusesWhatAListCannotCarry) {
  std::string exe = read_bytes(game / "star.exe");
  // Offset 0x3000 is 12288, hence position 12289 in the message. The second changed byte, five
  // further on, is harmless by itself; the message has to point at the CR.
  exe[0x3000] = '\r';
  exe[0x3005] = 'Z';
  write_bytes(tmp.path() / "cr.exe", exe);
  // Dropping the first byte makes the file 65535 bytes instead of 65536 and moves all the others
  // down by one, so the files differ from offset 0 on. Two rows below look for the two halves of
  // that message.
  write_bytes(tmp.path() / "short.exe", exe.substr(1));
  const fs::path out = tmp.path() / "list.txt";
  struct Case {
    const char* translated;
    const char* says;
  } cases[] = {
      {"cr.exe", "offset 12288 (0x3000, position 12289)"},
      {"short.exe", "the files differ in size (65536 and 65535 bytes)"},
      {"short.exe", "and first differ at offset 0 (0x0, position 1)"},
      {"missing.exe", "missing.exe: File not found."},
  };
  for (const Case& c : cases) {
    const RunResult r = tool({"patch", "make", (game / "star.exe").string(),
                              (tmp.path() / c.translated).string(), "-o", out.string()});
    EXPECT_EQ(r.exit_code, 1) << c.translated;
    EXPECT_TRUE(contains(r.err, c.says)) << r.err;
    // All cases share one output path, so a list or a .tmp file left by one refusal would also
    // make the following cases fail.
    EXPECT_FALSE(fs::exists(out)) << c.translated;
    EXPECT_FALSE(fs::exists(out.string() + ".tmp")) << c.translated;
  }
}

TEST_F(ToolTest, PatchMakeKeepsAListAlreadyThereUnlessForced) {
  const fs::path translated = translated_exe();
  const fs::path list = tmp.path() / "star.txt";
  const struct {
    bool force;
    int status;
    const char* says;  // on stderr
  } cases[] = {
      {false, 1, " already exists: no list written; give --force to replace it\n"},
      {true, 0, "2 patches, "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.force ? "--force" : "");
    // Written anew for each pass, so the forced run also starts from a foreign file and not from
    // what the pass before it left. The content is six bytes long, like the "4097\r\n" that must
    // replace it under --force.
    write_bytes(list, "mine\r\n");
    std::vector<std::string> args = {"patch", "make",       (game / "star.exe").string(), translated.string(),
                                     "-o",    list.string()};
    if (c.force) args.push_back("--force");
    const RunResult r = tool(args);
    EXPECT_EQ(r.exit_code, c.status) << r.err;
    EXPECT_TRUE(contains(r.err, c.says)) << r.err;
    if (c.force) {
      EXPECT_EQ(read_bytes(list).substr(0, 6), "4097\r\n");
    } else {
      // The whole of stderr is compared, not a part: a refusal is this one line, with no usage
      // text or patch summary after it.
      EXPECT_EQ(r.err, "star-cz-tool: " + list.string() + c.says);
      EXPECT_EQ(read_bytes(list), "mine\r\n");
    }
    EXPECT_FALSE(fs::exists(list.string() + ".tmp"));
  }
}

TEST_F(ToolTest, PatchCheckOfTheDemoListNamesEachPatch) {
  const std::string exe_before = read_bytes(game / "star.exe");
  const RunResult demo =
      tool({"patch", "check", (package / "alone/star.txt").string(), (game / "star.exe").string()});
  EXPECT_EQ(demo.exit_code, 0) << demo.out;
  EXPECT_TRUE(contains(
      demo.out, "5 patches: 5 apply fully, 0 already applied, 0 apply partly, 0 do not apply, 0 errors"))
      << demo.out;
  const fs::path list = tmp.path() / "partly.txt";
  // A list made so that its patches fit the demo executable to different degrees: the summary
  // below must split its five into two that apply fully, two partly and one not at all.
  write_bytes(list, kPartlyMatchingList);
  const RunResult r = tool({"patch", "check", list.string(), (game / "star.exe").string()});
  EXPECT_EQ(r.exit_code, 1);
  // Positions are one-based, so 6157 is offset 6156. The two bytes, 0x6C and 0x4C, are the same
  // letter in lower and upper case: the comparison goes by bytes and a difference in case counts.
  EXPECT_TRUE(contains(r.out,
                       "applies partly: 13 of 19 bytes; first difference at position 6157: found 0x6C 'l', "
                       "expected 0x4C 'L'"))
      << r.out;
  EXPECT_TRUE(contains(
      r.out, "5 patches: 2 apply fully, 0 already applied, 2 apply partly, 1 do not apply, 0 errors"))
      << r.out;
  // Checking only reads. star.exe must be unchanged after both a fitting and a partly fitting
  // list.
  EXPECT_EQ(read_bytes(game / "star.exe"), exe_before);
}

// Covers lists that are malformed, as opposed to lists that do not fit. Errors in the content of a
// list are reported on stdout as part of the check, while a list that cannot be opened is reported
// on stderr.
TEST_F(ToolTest, PatchCheckListErrorsCarryTheirLine) {
  // A patch takes three lines: the position, the replacement, the expected text. In the last row
  // position 65536 is the final byte of the 65536-byte executable, so a text of two bytes reaches
  // one past its end. Position 0 is wrong because counting starts at 1.
  struct Case {
    const char* list;
    const char* says;
  } cases[] = {
      {"4097\r\nA\r\nW\r\n12ab\r\nB\r\nb\r\n", "invalid position number"},
      {"4097\r\nA\r\nW\r\n\r\n", "blank lines after the last patch"},
      {"0\r\nA\r\nW\r\n", "position 0 is before the first byte"},
      {"65536\r\nAB\r\nxy\r\n", "runs past the end of the executable"},
  };
  for (const Case& c : cases) {
    write_bytes(tmp.path() / "l.txt", c.list);
    const RunResult r =
        tool({"patch", "check", (tmp.path() / "l.txt").string(), (game / "star.exe").string()});
    EXPECT_EQ(r.exit_code, 1) << c.says;
    EXPECT_TRUE(contains(r.out, c.says)) << r.out;
  }
  write_bytes(tmp.path() / "l.txt", "4097\r\nA\r\nW\r\n12ab\r\nB\r\nb\r\n");
  const RunResult r = tool({"patch", "check", (tmp.path() / "l.txt").string(), (game / "star.exe").string()});
  EXPECT_TRUE(contains(r.out, "\n   4         -      -  ERROR invalid position number")) << r.out;
  // Blank lines are counted: the first of those after the last patch is named.
  write_bytes(tmp.path() / "l.txt", "4097\r\nA\r\nW\r\n\r\n\r\n");
  const RunResult blank =
      tool({"patch", "check", (tmp.path() / "l.txt").string(), (game / "star.exe").string()});
  EXPECT_TRUE(contains(blank.out, "\n   4         0      0  ERROR blank lines after the last patch"))
      << blank.out;
  // LF line ends: the table alone would not say why every patch reads wrong.
  write_bytes(tmp.path() / "l.txt", "4097\nA\nW\n");
  const RunResult lf =
      tool({"patch", "check", (tmp.path() / "l.txt").string(), (game / "star.exe").string()});
  EXPECT_EQ(lf.exit_code, 1);
  // Everything up to the first newline is compared, which proves that this explanation comes
  // before the table. The three lines of the list give the count of three line ends.
  EXPECT_EQ(
      lf.out.substr(0, lf.out.find('\n')),
      "ERROR line 1: a line ends in LF without CR (3 such line ends): the installer ends lines at CR only, "
      "so the LF would become part of the texts; save the list with CR LF line ends")
      << lf.out;
  EXPECT_TRUE(contains(lf.out, "\nProblems found.\n")) << lf.out;
  const RunResult missing =
      tool({"patch", "check", (tmp.path() / "none.txt").string(), (game / "star.exe").string()});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_TRUE(contains(missing.err, "none.txt: File not found.")) << missing.err;
}

TEST_F(ToolTest, ArchiveListShowsEverySlotAsTableAndJson) {
  set_read_only(game / "data/star.dat", true);  // reading needs no write access
  const RunResult table = tool({"archive", "list", (game / "data/star.dat").string()});
  ASSERT_EQ(table.exit_code, 0) << table.err;
  EXPECT_EQ(table.out.substr(0, table.out.find('\n')),
            "SLOT  NAME           KIND         OFFSET  LENGTH  NOTE");
  // The newlines on both sides tie the match to a complete row, so a changed column width or an
  // unexpected note on slot 0 is noticed.
  EXPECT_TRUE(contains(table.out, "\n   0  TOWN000.DAT    entry             0     351\n"))
      << table.out.substr(0, 400);
  // Every slot is listed, used or not: 1240 entries and 2 placeholders make up the 1242, the same
  // number of objects the JSON is searched for below.
  EXPECT_TRUE(contains(table.out, "1242 slots: 1240 entries, 2 placeholders"));
  EXPECT_TRUE(contains(table.out, "same name as slot 12: not extracted again"));

  const RunResult json = tool({"archive", "list", "--json", (game / "data/star.dat").string()});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_TRUE(contains(json.out,
                       "{\"slot\": 0, \"name\": \"TOWN000.DAT\", \"kind\": \"entry\", \"offset\": 0, "
                       "\"length\": 351}"));
  std::size_t slots = 0;
  // Counts the objects by their opening text. After each hit ++at moves one character on, without
  // which find would return the same place for ever; npos ends the loop.
  for (std::size_t at = 0; (at = json.out.find("{\"slot\": ", at)) != std::string::npos; ++at) ++slots;
  EXPECT_EQ(slots, 1242u);

  const RunResult missing = tool({"archive", "list", (game / "none.dat").string()});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_TRUE(contains(missing.err, "none.dat: File not found.")) << missing.err;
}

// Holds the tool to the installer's own unpacking code: the same archive goes through
// UnpackArchive inside this process, and both results must agree in names and bytes. The second
// half covers target folders that are already filled, missing, or missing together with their
// parent.
TEST_F(ToolTest, ArchiveExtractWritesWhatTheUnpackingWrites) {
  const fs::path mine = tmp.path() / "mine";
  const fs::path installer = tmp.path() / "installer";
  fs::create_directories(mine);
  fs::create_directories(installer);
  const RunResult r = tool({"archive", "extract", (game / "data/star.dat").string(), mine.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(contains(r.out, "1102 files extracted")) << r.out;

  // Declared outside the block because it is compared twice, here and with the folder the tool
  // makes itself. The block ends the lives of the guard, the open archive and the working folder
  // as soon as the entries have been copied out, and held_entries has to run while the working
  // folder still exists.
  std::map<std::string, std::string> expected;
  {
    SlotStateGuard fresh;
    RecordingProgress progress;
    OldArchive old(files::native(), (game / "data/star.dat").string());
    WorkingFolder work(installer.string() + "/");
    UnpackArchive(files::native(), old, work, progress);
    expected = test::held_entries(work, read_bytes(game / "data/star.dat"));
  }
  EXPECT_EQ(folder_bytes(mine), expected);

  // A file already there is kept, as the unpacking keeps a translated file.
  write_bytes(mine / "TOWN000.DAT", "mine");
  // The second run meets a full folder. Keeping what is there is normal and gives exit status 0,
  // but the output names the slot so that the user knows the file did not come from the archive.
  const RunResult kept = tool({"archive", "extract", (game / "data/star.dat").string(), mine.string()});
  EXPECT_EQ(kept.exit_code, 0);
  EXPECT_TRUE(contains(kept.out, "slot 0 TOWN000.DAT: kept the file already in the folder")) << kept.out;
  EXPECT_EQ(read_bytes(mine / "TOWN000.DAT"), "mine");

  // A missing folder is made; one whose folder above is missing too is named.
  const std::string made = (tmp.path() / "new").string();
  const RunResult new_dir = tool({"archive", "extract", (game / "data/star.dat").string(), made});
  EXPECT_EQ(new_dir.exit_code, 0) << new_dir.err;
  EXPECT_TRUE(contains(new_dir.out, "made the folder " + made + "\n")) << new_dir.out;
  EXPECT_EQ(folder_bytes(made), expected);
  const std::string deeper = (tmp.path() / "no" / "deeper").string();
  const RunResult no_dir = tool({"archive", "extract", (game / "data/star.dat").string(), deeper});
  EXPECT_EQ(no_dir.exit_code, 1);
  EXPECT_TRUE(contains(no_dir.err, deeper + ": the folder is missing and cannot be made")) << no_dir.err;
  // Only the last folder of a path is made. The check on "no" shows that the refused call did not
  // create the upper level on its way.
  EXPECT_FALSE(fs::exists(tmp.path() / "no"));
}

#ifndef _WIN32
// Interrupts an extraction at several moments and looks at what lies in the folder. A file may be
// absent, but one that is there under an entry's name must have its full size, so a user can take
// it as complete.
TEST_F(ToolTest, ArchiveExtractStoppedByCtrlCLeavesOnlyWholeEntries) {
  ArchiveBuilder builder;
  // 4u << 20 is 4 MiB, so the four entries make 16 MiB. Tiny entries would be written before the
  // first signal arrives.
  const std::size_t size = 4u << 20;  // each entry takes a moment to write
  for (int k = 0; k < 4; ++k) builder.entry("BIG" + std::to_string(k) + ".DAT", std::string(size, 'a' + k));
  write_bytes(tmp.path() / "big.dat", builder.bytes());
  const fs::path whole = tmp.path() / "whole";
  // An undisturbed run gives the sizes to compare with. The ASSERT matters, since without these
  // files the comparisons in the loop have no meaning.
  ASSERT_EQ(tool({"archive", "extract", (tmp.path() / "big.dat").string(), whole.string()}).exit_code, 0);
  for (const int delay_ms : {2, 10, 25, 50, 100}) {
    SCOPED_TRACE(delay_ms);
    const fs::path out = tmp.path() / ("out" + std::to_string(delay_ms));
    fs::create_directories(out);
    Child child(tool_program(), {"archive", "extract", (tmp.path() / "big.dat").string(), out.string()});
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    child.signal(SIGINT);
    const int status = child.wait();
    // 130 is the usual 128 plus the number of SIGINT, 2. On a fast machine the run may end before
    // the longer delays are over, so 0 is accepted too. Waiting for the child first makes sure it
    // writes no more while the folder is read.
    EXPECT_TRUE(status == 130 || status == 0) << status;
    for (const auto& e : fs::directory_iterator(out)) {
      const std::string name = e.path().filename().string();
      EXPECT_NE(name[0], '.') << "a hidden file is left: " << name;
      // If a file had a name the complete run did not produce, fs::file_size would throw on the
      // missing reference and the test would fail, so stray files are caught as well.
      EXPECT_EQ(fs::file_size(e.path()), fs::file_size(whole / name)) << name << " is cut short";
    }
  }
}
#endif

TEST_F(ToolTest, ArchiveExtractStopsAtNoNameButGoesOnWithTheRest) {
  // "B/C" holds a path separator and so cannot be the name of one file in the target folder. It
  // stands between two good entries to show that slot 2 is still extracted after slot 1 is
  // refused, though the exit status is then 1.
  const std::string archive =
      ArchiveBuilder().entry("A.DAT", "aaa").entry("B/C", "bb").entry("D.DAT", "d").bytes();
  write_bytes(tmp.path() / "bad.dat", archive);
  fs::create_directories(tmp.path() / "out");
  const RunResult r =
      tool({"archive", "extract", (tmp.path() / "bad.dat").string(), (tmp.path() / "out").string()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(contains(r.out, "slot 1 B/C: not extracted")) << r.out;
  EXPECT_EQ(read_bytes(tmp.path() / "out/A.DAT"), "aaa");
  EXPECT_TRUE(fs::exists(tmp.path() / "out/D.DAT"));
}

TEST_F(ToolTest, PackageCheckNamesAMisspeltFileAndItsClosestEntry) {
  // One letter less and the file no longer names an archive entry. The package still has 11
  // translated files, but only 10 replace something, and the tool should suggest the near match.
  fs::rename(package / "data/ITEM005.MAP", package / "data/ITEM05.MAP");
  // Both snapshots are taken after the rename, so the comparison at the end shows what the check
  // itself changed, which must be nothing.
  const auto game_before = folder_bytes(game);
  const auto package_before = folder_bytes(package);
  const RunResult r = tool({"package", "check", package.string(), game.string()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(contains(r.out, "PROBLEM: ITEM05.MAP matches no entry; closest entry name: ITEM005.MAP"))
      << r.out;
  EXPECT_TRUE(contains(r.out, "Translated files in data/: 11 files, 10 replace archive entries")) << r.out;
  EXPECT_TRUE(contains(r.out, "  ITEM003.IMG     240020    120000  42\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "fits the 24-bit limit")) << r.out;
  EXPECT_TRUE(contains(r.out, "Result: 1 problem:")) << r.out;
  EXPECT_EQ(folder_bytes(game), game_before);
  EXPECT_EQ(folder_bytes(package), package_before);
}

TEST_F(ToolTest, PackageCheckPassesACompletePackageOnAReadOnlyGame) {
  const fs::path translated = translated_exe();
  // The demo package already has an alone/star.txt, which "patch make" would otherwise keep and
  // refuse to replace; hence --force.
  ASSERT_EQ(tool({"patch", "make", (game / "star.exe").string(), translated.string(), "-o",
                  (package / "alone/star.txt").string(), "--force"})
                .exit_code,
            0);
  // The game's files are made read-only to show that the check opens them for reading alone.
  set_read_only(game / "star.exe", true);
  set_read_only(game / "data/star.dat", true);
  const RunResult r = tool({"package", "check", package.string(), game.string()});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(contains(r.out, "Result: the package is complete and every patch applies.")) << r.out;

  // Each missing piece is a problem of its own.
  struct Case {
    const char* remove;
    const char* says;
  } cases[] = {
      {"alone/config.bsp", "alone/config.bsp is missing from the package"},
      {"alone/star.txt", "alone/star.txt is missing from the package"},
  };
  for (const Case& c : cases) {
    // Nothing is put back, so in the second pass config.bsp is missing too. The tool therefore has
    // to go on past the first missing file and name star.txt as well.
    fs::remove(package / c.remove);
    const RunResult missing = tool({"package", "check", package.string(), game.string()});
    EXPECT_EQ(missing.exit_code, 1) << c.remove;
    EXPECT_TRUE(contains(missing.out, c.says)) << missing.out;
  }
}

TEST_F(ToolTest, PackageCheckWarnsOfTheTwentyFourBitLimitAndAMissingArchive) {
  // 16777216 is 2 to the 24th, one more than 24 bits can hold. TOWN000.DAT is slot 0, so its size
  // alone becomes the offset of slot 1, which is the first that no longer fits.
  write_bytes(package / "data/TOWN000.DAT", std::string(16777216, 'x'));
  const RunResult big = tool({"package", "check", package.string(), game.string()});
  EXPECT_EQ(big.exit_code, 1);
  EXPECT_TRUE(contains(big.out, "the entries before slot 1 hold 16777216 bytes")) << big.out;

  fs::remove(game / "data/star.dat");
  const RunResult none = tool({"package", "check", package.string(), game.string()});
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_TRUE(contains(none.out, "the game folder has no data/star.dat")) << none.out;
}

// The installer programs lie beside the tool in the build folder, as in a release.
// On Windows, tests/windows/tool-package.sh runs package build under Wine.
bool programs_beside_the_tool() {
#ifdef _WIN32
  return false;
#else
  const fs::path dir = fs::path(STARCZ_TOOL_PATH).parent_path();
  // Both programs are needed because "package build" copies both into the package. A build without
  // the window has no star-cz, and the tests that ask here are then skipped, not failed.
  return fs::exists(dir / "star-cz") && fs::exists(dir / "star-cz-cli");
#endif
}

// Builds a release from the content folder, compares it with its sources, then installs it as a
// player would and checks that the game ends up as alone/versions.txt foretold. The installed game
// is then offered to a second build and to a check, which must treat it differently.
TEST_F(ToolTest, PackageBuildMakesAPackageThatInstalls) {
  if (!programs_beside_the_tool()) GTEST_SKIP() << "built without the window, or for Windows";
  const fs::path translated = translated_exe();
  ASSERT_EQ(tool({"patch", "make", (game / "star.exe").string(), translated.string(), "-o",
                  (package / "alone/star.txt").string(), "--force"})
                .exit_code,
            0);
  const fs::path out = tmp.path() / "release";
  // Both fingerprints must be taken now: the installer run further down rewrites star.exe and
  // star.dat in this very folder, and the originals are gone after that.
  const Fingerprint original_exe = fingerprint_of_bytes(read_bytes(game / "star.exe"));
  const Fingerprint original_dat = fingerprint_of_bytes(read_bytes(game / "data/star.dat"));
  const RunResult built = tool({"package", "build", package.string(), out.string(), "--game", game.string()});
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  EXPECT_TRUE(contains(built.out, "Result: the package is complete and every patch applies.")) << built.out;
  EXPECT_TRUE(
      contains(built.out, "Package written to " + out.string() +
                              "/: star-cz, star-cz-cli, CTIME.TXT, data/ (11 "
                              "files), alone/ (6 files).\n"
                              "alone/versions.txt lists 1 game version: \xE2\x80\x9Egame\xE2\x80\x9C"))
      << built.out;
  EXPECT_EQ(folder_bytes(out / "data"), folder_bytes(package / "data"));
  // The demo's own list of versions is left out: the build lists the game it was given.
  auto shipped_alone = folder_bytes(out / "alone");
  auto content_alone = folder_bytes(package / "alone");
  // The list has to be parsed before the entry is erased below. Were the file missing, operator[]
  // would hand the parser an empty string, and the ASSERT on the number of versions would stop the
  // test before versions[0] is touched.
  const std::vector<GameVersion> versions = parse_game_versions(shipped_alone["versions.txt"]);
  shipped_alone.erase("versions.txt");
  content_alone.erase("versions.txt");
  EXPECT_EQ(shipped_alone, content_alone);
  EXPECT_EQ(read_bytes(out / "star-cz"), read_bytes(fs::path(STARCZ_TOOL_PATH).parent_path() / "star-cz"));
  // The player's text beside the tool, as it lies there; the demo package
  // carries the same, as this system's release does.
  const std::string text = read_bytes(fs::path(STARCZ_TOOL_PATH).parent_path() / "CTIME.TXT");
  EXPECT_EQ(read_bytes(out / "CTIME.TXT"), text);
  EXPECT_EQ(read_bytes(package / "CTIME.TXT"), text);
  // The Linux release's text, as it stands in the sources (this file's tree).
  const fs::path docs = fs::path(__FILE__).parent_path().parent_path().parent_path() / "docs";
  // Three steps up from this source file, through e2e and tests, lead to the root of the tree. The
  // path comes from __FILE__, so moving this test to another depth means changing the number of
  // steps.
  EXPECT_EQ(text, read_bytes(docs / "CTIME-linux.txt"));
  // The player starts this file directly, so copying must keep its execute permission. The
  // installation further down needs it too.
  EXPECT_TRUE((fs::status(out / "star-cz-cli").permissions() & fs::perms::owner_exec) != fs::perms::none);
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(versions[0].label, "game");  // the folder's own name
  EXPECT_EQ(versions[0].original_exe, original_exe);
  EXPECT_EQ(versions[0].original_dat, original_dat);

  // The player's package installs, and the game then holds the translation,
  // as the list has it.
  const RunResult installed = run((out / "star-cz-cli").string(), {game.string() + "/"});
  ASSERT_EQ(installed.exit_code, 0) << installed.err;
  EXPECT_EQ(read_bytes(game / "star.exe"), read_bytes(translated));
  // The build worked out the translated fingerprints without changing the game. Here they meet the
  // files of a real installation, so any difference between the build's result and the installer's
  // shows up.
  EXPECT_EQ(versions[0].translated_exe, fingerprint_of_bytes(read_bytes(game / "star.exe")));
  EXPECT_EQ(versions[0].translated_dat, fingerprint_of_bytes(read_bytes(game / "data/star.dat")));
  // An installed game would be listed as its own original: refused.
  const RunResult again =
      tool({"package", "build", package.string(), (tmp.path() / "again").string(), "--game", game.string()});
  EXPECT_EQ(again.exit_code, 1) << again.out;
  EXPECT_TRUE(contains(again.out, "Information: the game already holds this translation")) << again.out;
  EXPECT_TRUE(contains(
      again.out, "problem: " + game.string() + " holds this translation already (installed there before)"))
      << again.out;
  EXPECT_FALSE(fs::exists(tmp.path() / "again"));
  // The same installed game is no problem for "package check": it reports the state as information
  // and exits with 0. Only "package build" needs an untouched original to record.
  const RunResult checked = tool({"package", "check", package.string(), game.string()});
  EXPECT_EQ(checked.exit_code, 0) << checked.out;
  EXPECT_TRUE(contains(checked.out, "Information: the game already holds this translation")) << checked.out;

  const RunResult exists = tool({"package", "build", package.string(), out.string()});
  EXPECT_EQ(exists.exit_code, 1);
  EXPECT_TRUE(contains(exists.out, "problem: " + out.string() + " already exists")) << exists.out;
}

// Puts three unrelated mistakes into one package and expects all of them in a single run, in a
// fixed order and with a total, so that a translator need not run the build once for each.
TEST_F(ToolTest, PackageBuildNamesEachMistakeAndWritesNothing) {
  if (!programs_beside_the_tool()) GTEST_SKIP() << "built without the window, or for Windows";
  fs::copy_file(package / "data/ITEM003.IMG", package / "data/ITEM003.IMG.bak");
  fs::remove(package / "alone/svitek.txt");
  std::string list = read_bytes(package / "alone/star.txt");
  write_bytes(package / "alone/star.txt", list + "4097\r\nAhoj\r\nWel\r\n");
  // Taken of the whole temporary folder once the mistakes are in place, so it would show a change
  // in the content or the game as well as a forgotten scratch file next to the output.
  const auto before = folder_bytes(tmp.path());
  const fs::path out = tmp.path() / "release";
  const RunResult r = tool({"package", "build", package.string(), out.string()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(
      r.out,
      "problem: data/: 1 backup file (*.bak): remove it from the package: ITEM003.IMG.bak\n"
      "problem: alone/svitek.txt is missing from the package\n"
      "problem: alone/star.txt line 16: the replacement has 4 bytes, the expected text 3: both texts must "
      "have the same length\n"
      "3 problems: nothing written.\n");
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(folder_bytes(tmp.path()), before);
}

// Shows the check three games in turn: the listed original, a copy changed by one bit, and the
// original after an installation. The first and the last pass; the changed copy fails with the
// details needed to identify it.
TEST_F(ToolTest, PackageCheckTellsWhichListedVersionTheGameIs) {
  const RunResult original = tool({"package", "check", package.string(), game.string()});
  EXPECT_EQ(original.exit_code, 0) << original.out;
  EXPECT_FALSE(contains(original.out, "Problems found")) << original.out;
  EXPECT_TRUE(contains(original.out, "\nResult: the package is complete and every patch applies.\n"))
      << original.out;
  // The text is in pieces because a hex escape in C++ takes in every hex digit that follows:
  // written in one piece, the "de" of "demo" would be read as part of the last escape. Keep the
  // splits when editing such strings.
  EXPECT_TRUE(contains(original.out,
                       "\nGame version: \xE2\x80\x9E"
                       "demo\xE2\x80\x9C, the original: the translation fits it\n"))
      << original.out;

  const fs::path other = tmp.path() / "other";
  fs::copy(game, other, fs::copy_options::recursive);
  std::string exe = read_bytes(other / "star.exe");
  // Flipping the lowest bit changes the byte whatever its value was and leaves the size at 65536,
  // so only the fingerprint can tell this game from the listed one.
  exe[0x3000] = static_cast<char>(exe[0x3000] ^ 1);
  write_bytes(other / "star.exe", exe);
  const RunResult unknown = tool({"package", "check", package.string(), other.string()});
  EXPECT_EQ(unknown.exit_code, 1) << unknown.out;
  EXPECT_TRUE(contains(unknown.out,
                       "\nGame version: none of those alone/versions.txt lists (\xE2\x80\x9E"
                       "demo\xE2\x80\x9C): star.exe 65536 bytes, SHA-256 " +
                           short_id(fingerprint_of_bytes(exe)) + "; data/star.dat 478530 bytes"))
      << unknown.out;

  fs::copy_file(cli_program(), package / program_file("star-cz-cli"));
  ASSERT_EQ(run((package / program_file("star-cz-cli")).string(), {game.string() + "/"}).exit_code, 0);
  // The installer was put into the package only to be run from there. It is taken out again so
  // that the check sees the package without it.
  fs::remove(package / program_file("star-cz-cli"));
  const RunResult installed = tool({"package", "check", package.string(), game.string()});
  EXPECT_EQ(installed.exit_code, 0) << installed.out;
  EXPECT_TRUE(contains(installed.out,
                       "\nGame version: \xE2\x80\x9E"
                       "demo\xE2\x80\x9C, with this translation installed"))
      << installed.out;
}

// Builds one package for two game versions, installs it on the second of them, and lets the
// installer meet a third that is not listed. Using the second shows that the whole list is
// searched, not just its first line.
TEST_F(ToolTest, PackageBuildListsEachGameAndTheInstallerRefusesAnother) {
  if (!programs_beside_the_tool()) GTEST_SKIP() << "built without the window, or for Windows";
  // Two versions that differ in a byte of star.exe outside the patches, and
  // a third game like them that is neither.
  const fs::path cd = tmp.path() / "cd";
  const fs::path gog = tmp.path() / "gog";
  const fs::path unknown = tmp.path() / "unknown";
  // The number is the offset of the byte to change, and -1 leaves the copy as it is. One flipped
  // bit at 0x3000 or 0x3001 gives three executables of the same size with different fingerprints.
  for (const auto& [folder, at] : {std::pair{cd, -1}, std::pair{gog, 0x3000}, std::pair{unknown, 0x3001}}) {
    fs::copy(game, folder, fs::copy_options::recursive);
    if (at < 0) continue;
    std::string exe = read_bytes(folder / "star.exe");
    exe[static_cast<std::size_t>(at)] = static_cast<char>(exe[static_cast<std::size_t>(at)] ^ 1);
    write_bytes(folder / "star.exe", exe);
  }
  const fs::path out = tmp.path() / "release";
  // A label belongs to the --game before it, so "CD 1.04" names the first folder. The second has
  // none and is listed under its folder's name, "gog".
  const RunResult built = tool({"package", "build", package.string(), out.string(), "--game", cd.string(),
                                "--label", "CD 1.04", "--game", gog.string()});
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  EXPECT_TRUE(contains(built.out,
                       "alone/versions.txt lists 2 game versions: \xE2\x80\x9E"
                       "CD 1.04\xE2\x80\x9C, \xE2\x80\x9Egog\xE2\x80\x9C"))
      << built.out;
  const std::vector<GameVersion> versions = parse_game_versions(read_bytes(out / "alone/versions.txt"));
  ASSERT_EQ(versions.size(), 2u);
  EXPECT_EQ(versions[0].label, "CD 1.04");
  EXPECT_EQ(versions[1].label, "gog");
  EXPECT_EQ(versions[1].original_exe, fingerprint_of_bytes(read_bytes(gog / "star.exe")));
  EXPECT_EQ(versions[0].original_dat, versions[1].original_dat);  // one archive in both is fine
  // The scratch copy of a game that the build works on inside the output folder must be gone, or
  // it would be shipped with the package.
  EXPECT_FALSE(fs::exists(out / ".star-cz-scratch-game"));
  EXPECT_EQ(folder_bytes(out / "data"), folder_bytes(package / "data"));

  const RunResult installed = run((out / "star-cz-cli").string(), {gog.string() + "/"});
  ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;
  EXPECT_EQ(fingerprint_of_bytes(read_bytes(gog / "star.exe")), versions[1].translated_exe);
  EXPECT_EQ(fingerprint_of_bytes(read_bytes(gog / "data/star.dat")), versions[1].translated_dat);

  const auto before = folder_bytes(unknown);
  // The changed byte lies outside the patches, so their expected texts would all still match here.
  // The refusal can only come from comparing the game with the listed versions, and it has to come
  // before anything is written.
  const RunResult refused = run((out / "star-cz-cli").string(), {unknown.string() + "/"});
  EXPECT_EQ(refused.exit_code, 1) << refused.out;
  EXPECT_TRUE(contains(refused.err,
                       "Tuto verzi hry p\xC5\x99"
                       "eklad nezn\xC3\xA1"))
      << refused.err;
  // The refusal also names the versions the package does fit, with the labels chosen at build
  // time, so that the player can see what is needed.
  EXPECT_TRUE(contains(refused.err,
                       "\xE2\x80\x9E"
                       "CD 1.04\xE2\x80\x9C, \xE2\x80\x9Egog\xE2\x80\x9C"))
      << refused.err;
  EXPECT_EQ(folder_bytes(unknown), before);
}

#ifndef _WIN32
// A translator's test install from the content folder, killed in the middle
// of its rebuild: the content's data/ is as it was, and the build ships it.
TEST_F(ToolTest, AStoppedTestInstallLeavesTheContentAsItWas) {
  if (!programs_beside_the_tool()) GTEST_SKIP() << "built without the window, or for Windows";
  const auto shipped = folder_bytes(package / "data");
  fs::copy_file(cli_program(), package / "star-cz-cli");
  {
    Child killed((package / "star-cz-cli").string(), {game.string() + "/"});
    // This line is printed as the rebuild of the archive begins, so the kill comes at a point
    // where the installer has already done its work on the files in data/.
    killed.wait_for("Skládám nový soubor...");
    killed.kill();
  }
  // The installer is removed before the build, so the content folder holds only what a translator
  // would keep in it.
  fs::remove(package / "star-cz-cli");
  EXPECT_EQ(folder_bytes(package / "data"), shipped);
  EXPECT_EQ(tool({"package", "build", package.string(), (tmp.path() / "out").string()}).exit_code, 0);
  EXPECT_EQ(folder_bytes(tmp.path() / "out" / "data"), shipped);
}

// Interrupts a build after ever longer delays. Whatever the moment, the game and the content must
// be untouched, and the output folder is either absent or complete.
TEST_F(ToolTest, PackageBuildStoppedByCtrlCLeavesNothing) {
  if (!programs_beside_the_tool()) GTEST_SKIP() << "built without the window";
  const auto game_before = folder_bytes(game);
  const auto package_before = folder_bytes(package);
  const auto package_before_data = folder_bytes(package / "data");
  for (const int delay_ms : {5, 20, 50, 100, 200, 400}) {
    SCOPED_TRACE(delay_ms);
    const fs::path out = tmp.path() / ("out" + std::to_string(delay_ms));
    Child child(tool_program(),
                {"package", "build", package.string(), out.string(), "--game", game.string()});
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    child.signal(SIGINT);
    const int status = child.wait();
    EXPECT_TRUE(status == 130 || status == 0) << status;
    // The whole package, or nothing of it (an interrupt that comes once it is
    // whole ends the tool all the same).
    if (status == 0 || fs::exists(out)) {
      // These checks hold for a build that ended normally and for one interrupted after the output
      // folder appeared. The list of versions, the absent scratch folder and the full data/
      // together stand for a whole package.
      EXPECT_TRUE(fs::exists(out / "alone/versions.txt"));
      EXPECT_FALSE(fs::exists(out / ".star-cz-scratch-game"));
      EXPECT_EQ(folder_bytes(out / "data"), package_before_data);
    }
    EXPECT_EQ(folder_bytes(game), game_before);
    EXPECT_EQ(folder_bytes(package), package_before);
  }
}

TEST_F(ToolTest, ALinkInTheContentIsCopiedAsItsFileOrRefusedByName) {
  if (!programs_beside_the_tool()) GTEST_SKIP() << "built without the window, or for Windows";
  ASSERT_EQ(tool({"patch", "make", (game / "star.exe").string(), translated_exe().string(), "-o",
                  (package / "alone/star.txt").string(), "--force"})
                .exit_code,
            0);
  // Must be taken before the links are made: it is the content as plain files, which the built
  // package has to match later.
  const auto shipped = folder_bytes(package / "data");
  fs::create_directories(tmp.path() / "elsewhere");
  fs::rename(package / "data/ITEM003.IMG", tmp.path() / "elsewhere/ITEM003.IMG");
  fs::create_symlink(tmp.path() / "elsewhere/ITEM003.IMG", package / "data/ITEM003.IMG");
  fs::rename(package / "alone/svitek.txt", tmp.path() / "elsewhere/svitek.txt");
  // A relative target counts from the folder of the link: three steps up from demo/package/alone
  // is the temporary folder itself. Copied as a link into out/alone, the same text would lead
  // somewhere else, so only copying the content can work.
  fs::create_symlink("../../../elsewhere/svitek.txt", package / "alone/svitek.txt");
  const RunResult checked = tool({"package", "check", package.string(), game.string()});
  EXPECT_EQ(checked.exit_code, 0) << checked.out;
  const fs::path out = tmp.path() / "out";
  const RunResult built = tool({"package", "build", package.string(), out.string(), "--game", game.string()});
  ASSERT_EQ(built.exit_code, 0) << built.out;
  EXPECT_FALSE(fs::is_symlink(out / "data/ITEM003.IMG"));
  EXPECT_EQ(folder_bytes(out / "data"), shipped);
  EXPECT_EQ(read_bytes(out / "alone/svitek.txt"), read_bytes(tmp.path() / "elsewhere/svitek.txt"));

  // The target is never created, so this link leads nowhere. Both commands must name the link
  // itself and not fail with a bare message about a missing file.
  fs::create_symlink(tmp.path() / "gone.TXT", package / "data/TOWN999.TXT");
  const std::string says = "data/TOWN999.TXT is a symbolic link that leads to no file";
  const RunResult dangling = tool({"package", "build", package.string(), (tmp.path() / "out2").string()});
  EXPECT_EQ(dangling.exit_code, 1);
  EXPECT_TRUE(contains(dangling.out, "problem: " + says)) << dangling.out;
  EXPECT_TRUE(contains(tool({"package", "check", package.string(), game.string()}).out, "PROBLEM: " + says));
}
#endif

// star.exe is a real file but no archive. It must be recognised as such before anything is
// extracted, hence the check that the folder stays empty.
TEST_F(ToolTest, ArchiveExtractRefusesTheExecutable) {
  fs::create_directories(tmp.path() / "out");
  const RunResult r =
      tool({"archive", "extract", (game / "star.exe").string(), (tmp.path() / "out").string()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(contains(r.err, "star.exe: not an archive of the game: ")) << r.err;
  EXPECT_TRUE(fs::is_empty(tmp.path() / "out"));
}

TEST_F(ToolTest, ATextTypedInUtf8IsAWarning) {
  std::string exe = read_bytes(game / "star.exe");
  // The accented letter takes two bytes in UTF-8, so this seven-letter word fills the eight bytes
  // of "Welcome " exactly and the file keeps its size. Nothing but the encoding is then left to
  // complain about.
  exe.replace(0x1000, 8, "V\xC3\xADtejte");  // "Vítejte" in UTF-8 over "Welcome "
  write_bytes(tmp.path() / "utf8.exe", exe);
  const fs::path list = tmp.path() / "star.txt";
  const std::string warning =
      "warning: the text at position 4097 looks like UTF-8; the game expects its own 8-bit encoding\n";
  const RunResult made = tool({"patch", "make", (game / "star.exe").string(),
                               (tmp.path() / "utf8.exe").string(), "-o", list.string()});
  EXPECT_EQ(made.exit_code, 0) << made.err;
  // "patch make" prints the warning first and its usual summary after it, so only the beginning of
  // stderr is compared. "patch check" writes its report to stdout, so there the warning must be
  // all of stderr. Both exit with 0: the list is usable, only suspicious.
  EXPECT_EQ(made.err.substr(0, warning.size()), warning);
  const RunResult checked = tool({"patch", "check", list.string(), (game / "star.exe").string()});
  EXPECT_EQ(checked.exit_code, 0) << checked.out;
  EXPECT_EQ(checked.err, warning);
}

// The demo program takes one argument, the folder to create. Anything that starts with a dash must
// be answered as an option, or a mistyped one would become a folder of that name. Unlike the tool,
// this program does not know -h.
TEST(DemoUsage, OptionsNeverBecomeTheFolder) {
  TempDir tmp;
  struct Case {
    const char* arg;
    int status;
    const char* says;  // on stdout for --help, else on stderr
  } cases[] = {{"--help", 0, "usage: star-cz-demo OUTDIR"},
               {"--version", 0, "star-cz-demo "},
               {"-h", 2, "star-cz-demo: unknown option -h"},
               {"--force", 2, "star-cz-demo: unknown option --force"},
               {"-", 2, "star-cz-demo: unknown option -"}};
  for (const Case& c : cases) {
    // The program runs in the empty temporary folder, so if an option were taken for a relative
    // output folder, it would appear there and the emptiness check below would catch it.
    const RunResult r = run(demo_program(), {c.arg}, {}, tmp.path().string());
    EXPECT_EQ(r.exit_code, c.status) << c.arg;
    EXPECT_TRUE(contains(c.status == 0 ? r.out : r.err, c.says)) << c.arg << r.out << r.err;
    EXPECT_TRUE(fs::is_empty(tmp.path())) << c.arg;
  }
}

}  // namespace
}  // namespace starcz::test

#endif
