// The real star-cz-cli with a package that lists the game versions it fits
// (the demo's): each kind of game folder, what the run ends with and says,
// and that a refused run writes nothing; the restore round trip byte for
// byte. On Linux and, cross-built, under Wine.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "e2e/held_file.h"
#include "e2e/programs.h"
#include "shell/texts.h"
#include "support/test_util.h"

namespace starcz::test {
namespace {

using Tree = Snapshot;

// Every file below root by its path relative to root, with its bytes.
Tree tree_of(const fs::path& root) {
  // Keys use forward slashes on both systems, so lookups such as "data/star.dat" work under Wine
  // too. Empty folders leave no entry.
  Tree t;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) t[fs::relative(e.path(), root).generic_string()] = read_bytes(e.path());
  }
  return t;
}

// A fresh demo game and its package (which lists the demo game's version),
// the console installer in the package.
struct DemoGame {
  // Stops short of installing, so a test can change the game first.
  DemoGame() {
    const RunResult made = run(demo_program(), {tmp.path().string()});
    EXPECT_EQ(made.exit_code, 0) << made.err;
    game = tmp.path() / "game";
    package = tmp.path() / "package";
    EXPECT_TRUE(fs::exists(package / "alone/versions.txt"));
    fs::copy_file(cli_program(), package / program_file("star-cz-cli"));
    // Taken before any test touches the game, so rows can put single files back from it and the
    // restore can be measured against it.
    original = tree_of(game);
  }

  RunResult cli(const std::vector<std::string>& args) {
    RunResult r = run((package / program_file("star-cz-cli")).string(), args);
    for (std::string* text : {&r.out, &r.err}) std::erase(*text, '\r');
    return r;
  }
  RunResult install() { return cli({game.string() + "/"}); }
  RunResult restore() { return cli({"--restore", game.string() + "/"}); }

  // The game as a complete install leaves it, the kept files aside.
  Tree installed_game() {
    // Erasing a name that is not there does nothing, so this also works on a game without kept
    // files.
    Tree t = tree_of(game);
    t.erase(".star-cz-original.txt");
    t.erase("data/.star-cz-original-star.dat");
    return t;
  }

  // Owns the folder that game and package lie in; both are gone once the DemoGame is.
  TempDir tmp;
  fs::path game, package;
  Tree original;
};

TEST(KnownGameCli, EachGameFolderGetsItsOutcome) {
  // Installs ends like a clean install. Refused and LeftInstalled must both leave the game's files
  // untouched, and differ in the exit code: 1 against 0.
  enum Ends { Installs, Refused, LeftInstalled };
  struct Row {
    const char* what;
    // Empty for the untouched demo game, hence the check before the call.
    std::function<void(DemoGame&)> make;
    Ends ends;
    int exit;
    const char* says;  // in stdout for Installs, in stderr for the others
  };
  const auto installed_first = [](DemoGame& t) { ASSERT_EQ(t.install().exit_code, 0); };
  const std::vector<Row> rows = {
      {"the listed original", nullptr, Installs, 0, "Hotovo"},
      {"star.exe with 16 bytes in front",
       [](DemoGame& t) {
         // The 16 zero bytes shift everything behind them and make the 65536-byte file 65552 bytes
         // long, the size the refusal must report.
         write_bytes(t.game / "star.exe", std::string(16, '\0') + read_bytes(t.game / "star.exe"));
       },
       Refused, 1, "star.exe: 65552 bajtů, SHA-256 "},
      {"star.exe that matches in part",
       [](DemoGame& t) {
         std::string exe = read_bytes(t.game / "star.exe");
         // Flips one bit of the middle byte, at offset 32768 of 65536. The size stays the same, so
         // only the contents tell this file from the listed one.
         exe[exe.size() / 2] ^= 1;
         write_bytes(t.game / "star.exe", exe);
       },
       Refused, 1, "star.exe: 65536 bajtů, SHA-256 "},
      {"an unknown star.dat",
       [](DemoGame& t) {
         std::string dat = read_bytes(t.game / "data/star.dat");
         // One bit of the last byte changes and the size stays 478530, so again size alone cannot
         // give it away.
         dat.back() ^= 1;
         write_bytes(t.game / "data/star.dat", dat);
       },
       Refused, 1, "star.dat: 478530 bajtů"},
      {"SCHWEIF.EXE in place of star.exe",
       [](DemoGame& t) { fs::rename(t.game / "star.exe", t.game / "SCHWEIF.EXE"); }, Refused, 1,
       "chybí star.exe (je tam SCHWEIF.EXE"},
      {"already translated", installed_first, LeftInstalled, 0, "už nainstalován (verze „demo“)"},
      {"half installed: star.dat translated, star.exe not yet",
       [installed_first](DemoGame& t) {
         // A full install first, then the original star.exe back over the patched one: the state
         // in which only star.dat is translated.
         installed_first(t);
         write_bytes(t.game / "star.exe", t.original.at("star.exe"));
       },
       Installs, 0, "Hotovo"},
      {"the store put star.dat back after an install",
       [installed_first](DemoGame& t) {
         installed_first(t);
         // The mirror image of the row above: star.exe stays patched, the archive is the original
         // again.
         write_bytes(t.game / "data/star.dat", t.original.at("data/star.dat"));
       },
       Installs, 0, "Hotovo"},
      {"a read-only star.exe", [](DemoGame& t) { set_read_only(t.game / "star.exe", true); }, Refused, 1,
       "File access denied."},
  };
  Tree installed;
  {
    // The result every Installs row is measured against. The block ends this demo's life, and its
    // folder's, before the rows start; only the tree in memory is kept.
    DemoGame clean;
    ASSERT_EQ(clean.install().exit_code, 0);
    installed = clean.installed_game();
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    DemoGame t;
    if (row.make) row.make(t);
    // Taken after make, so the row's own change is part of the state the run must preserve and is
    // not mistaken for something the run wrote.
    const Tree game_before = tree_of(t.game), package_before = tree_of(t.package);
    const RunResult r = t.install();
    EXPECT_EQ(r.exit_code, row.exit) << r.out << r.err;
    const std::string& said = row.ends == Installs ? r.out : r.err;
    EXPECT_NE(said.find(row.says), std::string::npos) << said;
    if (row.ends == Installs) {
      // A half-installed game must end with the same files as one installed in a single run, the
      // kept files aside.
      EXPECT_EQ(differences(t.installed_game(), installed), "");
    } else {
      EXPECT_EQ(differences(tree_of(t.game), game_before), "") << "the run wrote these";
    }
    // Only refusals that print a file's hash must also name the versions the package fits; the
    // read-only star.exe, for one, is refused for another reason.
    if (row.ends == Refused && r.err.find("SHA-256") != std::string::npos) {
      EXPECT_NE(r.err.find("Překlad je pro verze: „demo“."), std::string::npos) << r.err;
    }
    if (row.ends == LeftInstalled) {
      EXPECT_NE(r.err.find("star-cz-cli --restore"), std::string::npos) << r.err;
    }
    EXPECT_EQ(differences(tree_of(t.package), package_before), "") << "the package changed";
    // Makes the file writable again before the temporary folder is cleaned up, as Windows does not
    // delete read-only files by default. The row that renamed star.exe has none to reset.
    if (fs::exists(t.game / "star.exe")) set_read_only(t.game / "star.exe", false);
  }
}

#ifdef _WIN32
TEST(KnownGameCli, AStarExeHeldByTheRunningGameStopsTheRunBeforeAnythingIsWritten) {
  DemoGame d;
  auto& game = d.game;
  // Read before the hold starts, and compared only after let_go(), so the test's own reading never
  // meets the held file.
  const Tree before = tree_of(game);
  HeldFile held(game / "star.exe", "r", HeldFile::kUntilLetGo);
  // Without a real hold the install would simply go through and the checks below would mislead, so
  // the test ends here.
  ASSERT_TRUE(held.holds());
  const RunResult r = d.install();
  held.let_go();
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_EQ(first_line(r.err), "I/O error 32.\n");
  EXPECT_EQ(differences(tree_of(game), before), "");
}
#endif

TEST(KnownGameCli, TheRestorePutsTheOriginalBackByteForByte) {
  DemoGame d;
  const auto& game = d.game;
  const auto& package = d.package;
  const auto& original = d.original;
  const auto install = [&] { return d.install(); };
  const auto restore = [&] { return d.restore(); };
  const Tree package_before = tree_of(package);
  ASSERT_EQ(install().exit_code, 0);
  // The original archive is kept beside the translated one, inside the game and not in the
  // package.
  EXPECT_TRUE(fs::exists(game / "data/.star-cz-original-star.dat"));
  const RunResult r = restore();
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  // The archive named as the system writes paths.
#ifdef _WIN32
  const char separator = '\\';
#else
  const char separator = '/';
#endif
  EXPECT_NE(r.out.find(texts::restored(separator)), std::string::npos) << r.out;
  // Compares the whole tree, not installed_game(): the original has no kept files, so the restore
  // has to remove them as well.
  EXPECT_EQ(differences(tree_of(game), original), "");
  EXPECT_EQ(differences(tree_of(package), package_before), "");
  // Once more: the game is the original, and says so.
  const RunResult again = restore();
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_NE(again.out.find("není co vracet"), std::string::npos) << again.out;
  EXPECT_EQ(differences(tree_of(game), original), "");
}

}  // namespace
}  // namespace starcz::test
