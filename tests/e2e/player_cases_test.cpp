// What players do with a package, through the real star-cz-cli on the demo:
// each row checks that the archive is the old or the complete translated
// one, every byte of star.exe is original or patched, nothing of the
// player's is gone (a saved game in the game's data folder survives),
// nothing is left behind in the game, and the package is as shipped after
// any run: nothing of the game is ever written there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "e2e/programs.h"
#include "e2e/tree_copy.h"
#include "support/test_util.h"

namespace starcz::test {
namespace {

using Tree = std::map<std::string, std::string>;

// Every file below a folder, by relative path, with its bytes.
Tree tree(const fs::path& folder) {
  Tree files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    // Keys use forward slashes on every system, so nested names can be written the same way
    // everywhere. Only regular files are recorded; an empty folder that comes or goes does not
    // show.
    if (e.is_regular_file()) files[fs::relative(e.path(), folder).generic_string()] = read_bytes(e.path());
  }
  return files;
}

// Where two trees differ, by name only: their bytes would flood the log.
std::string differences(const Tree& got, const Tree& want) {
  std::string out;
  for (const auto& [name, bytes] : got) {
    const auto it = want.find(name);
    if (it == want.end())
      out += " extra " + name;
    else if (it->second != bytes)
      out += " changed " + name;
  }
  for (const auto& [name, bytes] : want) {
    if (got.count(name) == 0) out += " missing " + name;
  }
  return out;
}

// A demo game and package, with the program in the package and a saved
// game in the game's data folder.
struct Demo {
  fs::path game, package;

  explicit Demo(const fs::path& at) : game(at / "game"), package(at / "package") {
    const RunResult made = run(demo_program(), {at.string()});
    if (made.exit_code != 0) throw std::runtime_error("demo: " + made.err);
    // The plain install, of a package that lists no game versions: the look
    // at the game before writing and the restore have tests of their own.
    fs::remove(package / "alone/versions.txt");
    fs::copy_file(cli_program(), package / program_file("star-cz-cli"));
    write_bytes(game / "data/SAVE1.GAM", "the player's saved game");
  }
  std::string game_dir() const { return game.string() + "/"; }
  RunResult install(const fs::path& from) const {
    RunResult r = run((from / program_file("star-cz-cli")).string(), {game_dir()});
#ifdef _WIN32
    for (std::string* text : {&r.out, &r.err}) std::erase(*text, '\r');  // the console's CR LF
#endif
    return r;
  }
  RunResult install() const {
    return install(package);
  }
};

// Whence the two runs of a race come.
enum class Race { OnePackage, TwoCopies, TwoPackages };

class PlayerCases : public ::testing::Test {
 protected:
  // Installs once on a reference demo and keeps the archive and executable from before and after.
  // Every other test compares with these bytes, which works because each Demo is made by the same
  // program in the same way.
  void SetUp() override {
    Demo reference(tmp.path() / "reference");
    old_archive = read_bytes(reference.game / "data/star.dat");
    old_exe = read_bytes(reference.game / "star.exe");
    const RunResult r = reference.install();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    new_archive = read_bytes(reference.game / "data/star.dat");
    new_exe = read_bytes(reference.game / "star.exe");
    // If both archives were equal, "the old or the new one" could not tell an installed game from
    // an untouched one.
    ASSERT_NE(new_archive, old_archive);
  }

  // The invariants of every row; `done`: the run ended "Hotovo".
  // `any_archive`: the archive is checked by the caller.
  void check(const Demo& d, bool done, const Tree& shipped, const std::string& what,
             bool any_archive = false) {
    const std::string archive = read_bytes(d.game / "data/star.dat");
    EXPECT_EQ(differences(tree(d.package / "data"), shipped), "")
        << what << ": the package is not as shipped";
    if (any_archive) {
    } else if (done) {
      EXPECT_EQ(archive, new_archive) << what << ": not the complete translated archive";
    } else {
      EXPECT_TRUE(archive == old_archive || archive == new_archive) << what << ": a broken archive";
    }
    const std::string exe = read_bytes(d.game / "star.exe");
    ASSERT_EQ(exe.size(), old_exe.size()) << what;
    for (std::size_t i = 0; i < exe.size(); ++i) {
      if (exe[i] != old_exe[i] && exe[i] != new_exe[i]) {
        ADD_FAILURE() << what << ": star.exe byte " << i;
        break;
      }
    }
    EXPECT_EQ(read_bytes(d.game / "data/SAVE1.GAM"), "the player's saved game") << what;
    std::vector<std::string> in_game;
    for (const auto& e : fs::directory_iterator(d.game / "data"))
      in_game.push_back(e.path().filename().string());
    std::sort(in_game.begin(), in_game.end());
    EXPECT_EQ(in_game, (std::vector<std::string>{"SAVE1.GAM", "star.dat"})) << what << ": left in the game";
  }

  // Forced trials, then trials started at once; prints how they went.
  void race(Race kind, const char* kind_name);

  TempDir tmp;
  std::string old_archive, new_archive, old_exe, new_exe;
};

TEST_F(PlayerCases, APackageUnpackedIntoTheGameFolderLosesNothing) {
  Demo d(tmp.path() / "one");
  // After this the installer and its data folder lie inside the game itself, so the package's data
  // and the game's data are one folder, and cleaning up must not take the player's files with it.
  copy_over(d.package, d.game);
  Tree before = tree(d.game / "data");
  const RunResult r = d.install(d.game);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_bytes(d.game / "data/star.dat"), new_archive);
  Tree after = tree(d.game / "data");
  // star.dat is the one file meant to change and is compared on its own above. Everything else,
  // the saved game included, must be the same as before.
  after.erase("star.dat");
  before.erase("star.dat");
  EXPECT_EQ(differences(after, before), "") << "the game's data folder keeps every file it had";
}

TEST_F(PlayerCases, APackageInstallsAgainOnTheGameReinstalledAndOnASecondCopy) {
  Demo d(tmp.path() / "one");
  const Tree shipped = tree(d.package / "data");
  const fs::path fresh = tmp.path() / "fresh-game";
  // Taken before any install, so that each round starts from an untouched game.
  fs::copy(d.game, fresh, fs::copy_options::recursive);
  for (const char* what : {"first install", "the game reinstalled", "a second copy of the game"}) {
    // Only the game is renewed. The package stays as the previous round left it, so the second and
    // third rounds show that an install does not use it up.
    fs::remove_all(d.game);
    fs::copy(fresh, d.game, fs::copy_options::recursive);
    const RunResult r = d.install();
    EXPECT_EQ(r.exit_code, 0) << what << ": " << r.err;
    check(d, true, shipped, what);
  }
}

TEST_F(PlayerCases, ADeviceNameInTheArchiveStopsTheRunOnEverySystem) {
  Demo d(tmp.path() / "one");
  const Tree shipped = tree(d.package / "data");
  std::string archive = read_bytes(d.game / "data/star.dat");
  archive.replace(1 + 20 * 3, 17, std::string("COM1.DAT\0\0\0\0\0\0\0\0\0", 17));
  write_bytes(d.game / "data/star.dat", archive);
  old_archive = archive;
  const RunResult r = d.install();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "Invalid filename.\n");
  check(d, false, shipped, "COM1.DAT");
  EXPECT_EQ(read_bytes(d.game / "data/star.dat"), archive);
  EXPECT_FALSE(fs::exists(d.package / "data/COM1.DAT"));
}

#ifndef _WIN32
// However a run ends early, the package's data/ holds exactly what it
// shipped (the plain sequence would leave unpacked entries and AA.tmp
// there), the game is the old or the complete new one, and the next run
// from the same package completes.
TEST_F(PlayerCases, ARunEndedAnywhereLeavesThePackageAsShipped) {
  const struct {
    const char* what;
    const char* kill_at;    // the status line after which the run is killed, or nullptr
    const char* read_only;  // a file made read-only for the run, relative to the demo, or nullptr
  } rows[] = {
      {"killed in the unpacking", "Rozkládám původní soubor...", nullptr},
      {"killed in the rebuild", "Skládám nový soubor...", nullptr},
      {"killed in the patching", "Upravuji EXE soubor...", nullptr},
      {"a read-only translation", nullptr, "package/data/DUMMY"},
      {"a read-only archive", nullptr, "game/data/star.dat"},
      {"a read-only star.exe", nullptr, "game/star.exe"},
  };
  int k = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path at = tmp.path() / ("ended" + std::to_string(k++));
    Demo d(at);
    const Tree shipped = tree(d.package / "data");
    if (row.kill_at != nullptr) {
      Child killed((d.package / "star-cz-cli").string(), {d.game_dir()});
      killed.wait_for(row.kill_at);
      killed.kill();
      // A kill leaves the game's lock file and the temporary archive, which the next run clears.
      EXPECT_EQ(differences(tree(d.package / "data"), shipped), "") << "the package is not as shipped";
      const std::string archive = read_bytes(d.game / "data/star.dat");
      EXPECT_TRUE(archive == old_archive || archive == new_archive) << "a broken archive";
    } else {
      set_read_only(at / row.read_only, true);
      const RunResult r = d.install();
      EXPECT_EQ(r.exit_code, 1) << r.err;
      EXPECT_EQ(first_line(r.err), "File access denied.\n");
      set_read_only(at / row.read_only, false);
      check(d, false, shipped, row.what);
    }
    const RunResult again = d.install();
    ASSERT_EQ(again.exit_code, 0) << again.err;
    check(d, true, shipped, std::string(row.what) + ", then a run to the end");
  }
}

// Two installers on one game: from one package, from two copies of one
// package, or from two packages with other translations. A forced trial
// stops the first in its rebuild, holding the game's lock, and runs the
// second meanwhile: that one stops with "I/O error 32." having changed
// nothing, and the first then ends "Hotovo". Trials that start both at once
// add what timing gives: one refused, or both one after the other, the game
// then holding both translations as that order gives them.
// The second package's translations: one of the first's otherwise, one left
// out (the first's stays), one for an entry the first leaves as it is.
void translate_otherwise(const fs::path& package, const std::string& archive) {
  std::vector<std::string> shipped;
  for (const auto& e : fs::directory_iterator(package / "data")) {
    if (e.path().filename() != "DUMMY") shipped.push_back(e.path().filename().string());
  }
  std::sort(shipped.begin(), shipped.end());
  write_bytes(package / "data" / shipped.front(), "the second translation of " + shipped.front());
  fs::remove(package / "data" / shipped.back());
  for (int k = 0; k < 1242; ++k) {
    const char* slot = archive.data() + 1 + 20 * k;
    const std::string name(slot, strnlen(slot, 17));
    if (name.size() > 4 && name != "DUMMY" &&
        std::find(shipped.begin(), shipped.end(), name) == shipped.end()) {
      write_bytes(package / "data" / name, "newly translated " + name);
      return;
    }
  }
}

// Every entry below a folder by what any change to it moves: its kind,
// size, inode and times. Stricter than its bytes, and quicker to take.
Tree everything(const fs::path& folder) {
  Tree all;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    struct stat s {};
    ::lstat(e.path().c_str(), &s);
    all[e.path().lexically_relative(folder).generic_string()] =
        std::to_string(s.st_mode) + " " + std::to_string(s.st_size) + " " + std::to_string(s.st_ino) + " " +
        std::to_string(s.st_mtim.tv_sec) + "." + std::to_string(s.st_mtim.tv_nsec) + " " +
        std::to_string(s.st_ctim.tv_sec) + "." + std::to_string(s.st_ctim.tv_nsec);
  }
  return all;
}

// Whether some run holds the game's lock: flock refuses the test's own.
bool game_lock_held(const Demo& d) {
  const int fd = ::open((d.game / "data/.star-cz-lock-of-this-game").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

void PlayerCases::race(Race kind, const char* kind_name) {
  // forced: trials whose second run went while the first, stopped in its
  // rebuild, held the game's lock; redone: made again, the first having
  // ended before it was stopped.
  struct {
    int forced = 0, redone = 0, overlapped = 0, one_after_the_other = 0;
  } count;
  // For two packages: the archive after each alone and after both in either order.
  std::map<std::string, std::string> after;
  if (kind == Race::TwoPackages) {
    for (const char* order : {"1", "2", "12", "21"}) {
      Demo d(tmp.path() / ("order" + std::string(order)));
      fs::copy(d.package, d.package.string() + "2", fs::copy_options::recursive);
      translate_otherwise(d.package.string() + "2", old_archive);
      for (const char* p = order; *p != 0; ++p) {
        const RunResult r = d.install(*p == '1' ? d.package : fs::path(d.package.string() + "2"));
        EXPECT_EQ(r.exit_code, 0) << order << ": " << r.err;
      }
      after[order] = read_bytes(d.game / "data/star.dat");
    }
    EXPECT_NE(after["12"], after["21"]);
  }
  // A trial's game and its two packages (for one package, the same twice).
  struct Trial {
    Demo d;
    fs::path second;
    Tree shipped, shipped2;
  };
  auto set_up = [&](const fs::path& at) {
    const Demo d(at);
    const fs::path second = kind == Race::OnePackage ? d.package : at / "package2";
    if (kind != Race::OnePackage) fs::copy(d.package, second, fs::copy_options::recursive);
    if (kind == Race::TwoPackages) translate_otherwise(second, old_archive);
    return Trial{d, second, tree(d.package / "data"), tree(second / "data")};
  };
  auto done = [](int status, const std::string& out) {
    return status == 0 && out.size() >= 7 && out.find("Hotovo\n") != std::string::npos;
  };
  // da, db: the run from the first, from the second package ended "Hotovo".
  auto check_end = [&](const Trial& t, bool da, bool db, const std::string& what) {
    if (kind == Race::TwoPackages) {
      const std::string archive = read_bytes(t.d.game / "data/star.dat");
      const std::string expected = da && db ? "12 or 21" : da ? "1" : "2";
      EXPECT_TRUE(da && db ? archive == after["12"] || archive == after["21"] : archive == after[expected])
          << what << ": not the archive of " << expected;
    }
    // The refused run changed nothing in its package either.
    check(t.d, true, t.shipped, what, kind == Race::TwoPackages);
    if (kind != Race::OnePackage) {
      EXPECT_EQ(differences(tree(t.second / "data"), t.shipped2), "") << what;
    }
  };

  // Forced, either package first in turn. A first run that ended before it
  // could be stopped proves nothing: its trial is made again.
  for (int trial = 0; trial < 4; ++trial) {
    const std::string what = "forced trial " + std::to_string(trial);
    const bool first_first = trial % 2 == 0;
    for (int attempt = 0;; ++attempt) {
      if (attempt == 5) {
        ADD_FAILURE() << what << ": the first run was never stopped while it held the game's lock";
        return;
      }
      const fs::path at = tmp.path() / ("forced" + std::to_string(trial));
      const Trial t = set_up(at);
      Child a(((first_first ? t.d.package : t.second) / "star-cz-cli").string(), {t.d.game_dir()},
              Child::Stderr::kWithStdout);
      if (!a.wait_for("Skládám nový soubor...")) {
        ADD_FAILURE() << what << ": the first run ended before its rebuild\n" << a.output();
        return;
      }
      if (!a.stop() || !game_lock_held(t.d)) {
        a.signal(SIGCONT);
        a.wait();
        ++count.redone;
        fs::remove_all(at);
        continue;
      }
      const Tree before = everything(at);
      const RunResult b = t.d.install(first_first ? t.second : t.d.package);
      const std::string first_line = b.err.substr(0, b.err.find('\n'));
      // The line below names the game's lock, not the package's.
      const bool game_lock_named = b.err.find("\nNa této hře právě běží jiná instalace") != std::string::npos;
      EXPECT_EQ(b.exit_code, 1) << what;
      EXPECT_EQ(first_line, "I/O error 32.") << what << ": " << b.err;
      EXPECT_TRUE(game_lock_named) << what << ": " << b.err;
      EXPECT_EQ(b.out.find("Hotovo"), std::string::npos) << what << ": " << b.out;
      EXPECT_EQ(differences(everything(at), before), "") << what << ": the refused run changed something";
      a.signal(SIGCONT);
      const int sa = a.wait();
      EXPECT_TRUE(done(sa, a.output())) << what << ": the first run did not end \"Hotovo\"\n" << a.output();
      check_end(t, first_first, !first_first, what);
      count.forced += b.exit_code == 1 && first_line == "I/O error 32." && game_lock_named;
      fs::remove_all(at);
      break;
    }
  }

  for (int trial = 0; trial < 20; ++trial) {
    const std::string what = "trial " + std::to_string(trial);
    const fs::path at = tmp.path() / ("race" + std::to_string(trial));
    const Trial t = set_up(at);
    Child a((t.d.package / "star-cz-cli").string(), {t.d.game_dir()}, Child::Stderr::kWithStdout);
    Child b((t.second / "star-cz-cli").string(), {t.d.game_dir()}, Child::Stderr::kWithStdout);
    const int sa = a.wait(), sb = b.wait();
    const std::string oa = a.output(), ob = b.output();
    auto refused = [](int status, const std::string& out) {
      return status == 1 && out.find("I/O error 32.") != std::string::npos &&
             out.find("Hotovo") == std::string::npos;
    };
    const bool da = done(sa, oa), db = done(sb, ob);
    EXPECT_TRUE((da && db) || (da && refused(sb, ob)) || (db && refused(sa, oa)))
        << what << ": not one \"Hotovo\" and one \"I/O error 32.\"\n"
        << oa << "\n"
        << ob;
    if (!da && !db) break;
    (da && db ? count.one_after_the_other : count.overlapped)++;
    check_end(t, da, db, what);
    fs::remove_all(at);
  }
  std::printf(
      "%s: %d forced trials overlapped (%d made again); of those started at once %d overlapped, %d ran "
      "one after the other\n",
      kind_name, count.forced, count.redone, count.overlapped, count.one_after_the_other);
}

TEST_F(PlayerCases, TwoRunsAtOnceFromOnePackage) {
  race(Race::OnePackage, "one package");
}

TEST_F(PlayerCases, TwoRunsAtOnceFromTwoCopiesOfOnePackageOnOneGame) {
  race(Race::TwoCopies, "two copies of one package, one game");
}

TEST_F(PlayerCases, TwoRunsAtOnceFromTwoPackagesOnOneGame) {
  race(Race::TwoPackages, "two packages, one game");
}

TEST_F(PlayerCases, AnInterruptLeavesNothingBehind) {
  const struct {
    int sig;
    int status;
    const char* during;
  } cases[] = {{SIGINT, 130, "Skládám nový soubor..."},     {SIGTERM, 143, "Skládám nový soubor..."},
               {SIGHUP, 129, "Skládám nový soubor..."},     {SIGINT, 130, "Kopíruji další soubory..."},
               {SIGTERM, 143, "Kopíruji další soubory..."}, {SIGHUP, 129, "Kopíruji další soubory..."}};
  int n = 0;
  for (const auto& c : cases) {
    const std::string what = "signal " + std::to_string(c.sig) + " during " + c.during;
    Demo d(tmp.path() / ("sig" + std::to_string(n++)));
    const bool copying = std::string(c.during) == "Kopíruji další soubory...";
    // A large entry makes the rebuild long enough to be caught in it, a large
    // extra file the copies.
    write_bytes(d.package / "data/ITEM003.IMG", std::string(12 << 20, 'x'));
    if (copying) write_bytes(d.package / "alone/sound.bat", std::string(32 << 20, 's'));
    const Tree shipped = tree(d.package / "data");
    Child run((d.package / "star-cz-cli").string(), {d.game_dir()}, Child::Stderr::kWithStdout);
    run.wait_for(c.during);
    run.signal(c.sig);
    EXPECT_EQ(run.wait(), c.status) << what << ": " << run.output();
    EXPECT_FALSE(fs::exists(d.game / "data/star.dat.tmp")) << what;
    EXPECT_EQ(differences(tree(d.package / "data"), shipped), "")
        << what << ": the package is not as shipped";
    EXPECT_FALSE(fs::exists(d.game / "data/.star-cz-lock-of-this-game")) << what;
    for (const auto& e : fs::directory_iterator(d.game)) {
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos)
          << what << ": left " << e.path();
    }
    if (!copying) {
      EXPECT_EQ(read_bytes(d.game / "data/star.dat"), old_archive)
          << what << ": the archive must stay the old one";
    }
    EXPECT_EQ(read_bytes(d.package / "data/ITEM003.IMG"), shipped.at("ITEM003.IMG")) << what;
  }
}

TEST_F(PlayerCases, AGameDataFolderThePlayerMayNotWriteInStopsTheRunBeforeItWrites) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the installer as another user";
  Demo d(tmp.path() / "one");
  const Tree shipped = tree(d.package / "data");
  // The player (uid 65534) owns everything but the game's data folder, which is root's;
  // star.dat in it stays the player's and writable.
  const uid_t player = 65534;
  for (const auto& e : fs::recursive_directory_iterator(tmp.path() / "one")) {
    ASSERT_EQ(lchown(e.path().c_str(), player, player), 0);
  }
  ASSERT_EQ(chown((tmp.path() / "one").c_str(), player, player), 0);
  chmod(tmp.path().c_str(), 0755);
  ASSERT_EQ(chown((d.game / "data").c_str(), 0, 0), 0);
  ASSERT_EQ(chmod((d.game / "data").c_str(), 0755), 0);
  const std::string err = (tmp.path() / "one/err").string();
  const int code = exit_code_in_child([&] {
    if (setgid(player) != 0 || setuid(player) != 0) return 126;
    const int out = ::open("/dev/null", O_WRONLY);
    dup2(out, 1);
    const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    dup2(fd, 2);
    execl((d.package / "star-cz-cli").c_str(), "star-cz-cli", d.game_dir().c_str(), nullptr);
    return 127;
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(first_line(read_bytes(err)), "File access denied.\n");
  check(d, false, shipped, "a data folder of root's");
  EXPECT_EQ(read_bytes(d.game / "data/star.dat"), old_archive);
  EXPECT_EQ(differences(tree(d.package / "data"), shipped), "") << "nothing was unpacked";
  std::vector<std::string> hidden;
  for (const auto& e : fs::directory_iterator(d.package / "data")) {
    if (e.path().filename().string()[0] == '.') hidden.push_back(e.path().filename().string());
  }
  EXPECT_TRUE(hidden.empty()) << "the run left its record or lock";
}

TEST_F(PlayerCases, LinkedGameFilesAreReplacedWhereTheyLead) {
  Demo d(tmp.path() / "one");
  const Tree shipped = tree(d.package / "data");
  const fs::path store = tmp.path() / "store";
  fs::create_directories(store);
  for (const char* name : {"data/star.dat", "star.exe", "sound.bat"}) {
    const fs::path target = store / fs::path(name).filename();
    if (fs::exists(d.game / name)) {
      // The real file moves to the store and a link takes its place, so the game looks unchanged
      // to the installer.
      fs::rename(d.game / name, target);
    } else {
      write_bytes(target, "old sound.bat");
    }
    fs::create_symlink(target, d.game / name);
  }
  const RunResult r = d.install();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* name : {"data/star.dat", "star.exe", "sound.bat"}) {
    // Renaming a new file over the link would leave a plain file here and the old contents in the
    // store.
    EXPECT_TRUE(fs::is_symlink(d.game / name)) << name << " must stay a link";
  }
  EXPECT_EQ(read_bytes(store / "star.dat"), new_archive);
  EXPECT_EQ(read_bytes(store / "star.exe"), new_exe);
  EXPECT_EQ(read_bytes(store / "sound.bat"), read_bytes(d.package / "alone/sound.bat"));
  EXPECT_FALSE(fs::exists(store / "star.dat.tmp"));
  EXPECT_EQ(tree(d.package / "data"), shipped);
}

TEST_F(PlayerCases, TheArchiveKeepsItsOwnerAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files away";
  Demo d(tmp.path() / "one");
  const fs::path archive = d.game / "data/star.dat";
  // The test runs as root, so a newly created archive would belong to root unless the installer
  // hands it back to uid 1000.
  ASSERT_EQ(chown(archive.c_str(), 1000, 1000), 0);
  ASSERT_EQ(chmod(archive.c_str(), 0664), 0);
  const RunResult r = d.install();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  struct stat info {};
  ASSERT_EQ(stat(archive.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 1000u);
  EXPECT_EQ(info.st_gid, 1000u);
  // The mask drops the file type bits, leaving only the permissions to compare.
  EXPECT_EQ(info.st_mode & 07777, 0664u);
  EXPECT_EQ(read_bytes(archive), new_archive);
}

TEST_F(PlayerCases, ExtraFilesAreWrittenWhereTheFolderLetsNoneBeMade) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the installer as another user";
  Demo d(tmp.path() / "one");
  // The player (here uid 65534) may write the game's files, not make new ones in its folder.
  const uid_t player = 65534;
  for (const auto& e : fs::recursive_directory_iterator(tmp.path() / "one")) {
    ASSERT_EQ(lchown(e.path().c_str(), player, player), 0);
  }
  ASSERT_EQ(chown((tmp.path() / "one").c_str(), player, player), 0);
  chmod(tmp.path().c_str(), 0755);
  for (const char* name : {"sound.bat", "svitek.txt"}) write_bytes(d.game / name, "old");
  // These two were just written by root, after the loop had handed everything over, so they may
  // need handing over again.
  for (const char* name : {"sound.bat", "svitek.txt"})
    ASSERT_EQ(chown((d.game / name).c_str(), player, player), 0);
  // Without write permission on the folder no file can be created or renamed in it, but existing
  // files can still be opened and overwritten. The data folder below keeps its own mode.
  ASSERT_EQ(chmod(d.game.c_str(), 0555), 0);
  const int code = exit_code_in_child([&] {
    if (setgid(player) != 0 || setuid(player) != 0) return 126;
    const int fd = ::open("/dev/null", O_WRONLY);
    dup2(fd, 1);
    execl((d.package / "star-cz-cli").c_str(), "star-cz-cli", d.game_dir().c_str(), nullptr);
    return 127;
  });
  // Restored before the first ASSERT that could leave the test, so that the folder is not left
  // read-only.
  chmod(d.game.c_str(), 0755);
  ASSERT_GE(code, 0);
  EXPECT_EQ(code, 0);
  for (const char* name : {"sound.bat", "svitek.txt"}) {
    EXPECT_EQ(read_bytes(d.game / name), read_bytes(d.package / "alone" / name)) << name;
  }
  EXPECT_FALSE(fs::exists(d.game / "cti_mne.txt")) << "a file that is not there cannot be made";
}
#endif

}  // namespace
}  // namespace starcz::test
