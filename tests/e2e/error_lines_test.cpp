// The real star-cz-cli meeting each cause a player meets: stderr's first line
// is the code's text as ever, the lines below it name the file, the cause and
// the remedy in Czech. On Linux and, cross-built, under Wine.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "e2e/held_file.h"
#include "e2e/programs.h"
#include "support/test_util.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace starcz::test {
namespace {

// Another run's hold on the game's lock, as that run takes it.
class LockHeld {
 public:
  // EXPECT is used here since gtest's ASSERT macros return from the function, which a constructor
  // does not allow; a failed hold is recorded and the row still runs.
  explicit LockHeld(const fs::path& lock) {
#ifdef _WIN32
    write_bytes(lock, "");  // the helper holds a file that is there
    held_ = std::make_unique<HeldFile>(lock, "-", HeldFile::kUntilLetGo);
    EXPECT_TRUE(held_->holds());
#else
    // O_CREAT because no install has run on this fresh demo game yet, so the lock file may not be
    // there. The lock belongs to this open descriptor, so fd_ has to stay open for as long as the
    // installer runs.
    fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT, 0666);
    // LOCK_NB makes a lock that is already taken fail at once, where a plain LOCK_EX would leave
    // the test hanging.
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
#endif
  }
  // Closing the only descriptor drops the flock; the lock file itself stays on disk. On Windows
  // the destructor of held_ lets go instead.
  ~LockHeld() {
#ifndef _WIN32
    ::close(fd_);
#endif
  }

 private:
#ifdef _WIN32
  std::unique_ptr<HeldFile> held_;
#else
  int fd_ = -1;
#endif
};

// Clears all three write bits and leaves the read and execute bits as they were.
void make_read_only(const fs::path& file) {
  fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

TEST(ErrorLines, EachCauseIsNamedBelowTheCodesText) {
  // The separator the installer prints in paths, told from the program's suffix: "x.exe" means
  // Windows and a backslash, a bare "x" means a slash. Expected texts such as "data/star.dat" are
  // built with it.
  const std::string sep(1, program_file("x") == "x.exe" ? '\\' : '/');
  struct Row {
    const char* cause;
    // Sets the cause up and returns what has to stay alive during the run: a held lock or file, or
    // nullptr where the change on disk is enough. shared_ptr<void> still runs the destructor of
    // the real type.
    std::function<std::shared_ptr<void>(const fs::path& game, const fs::path& package)> make;
    const char* first_line;
    std::vector<std::string> named;  // each must stand below the first line
  };
  const std::vector<Row> rows = {
      {"a missing data folder in the package",
       [](const fs::path&, const fs::path& p) {
         fs::remove_all(p / "data");
         return nullptr;
       },
       "Invalid filename.\n",
       {"V balíčku chybí složka data", "Rozbalte nejdřív celý balíček"}},
      {"a missing alone/star.txt",
       [](const fs::path&, const fs::path& p) {
         fs::remove(p / "alone/star.txt");
         return nullptr;
       },
       "File not found.\n",
       {"V balíčku chybí soubor alone" + sep + "star.txt"}},
      {"a read-only star.exe",
       [](const fs::path& g, const fs::path&) {
         make_read_only(g / "star.exe");
         return nullptr;
       },
       "File access denied.\n",
       {"Soubor star.exe je jen pro čtení"}},
      {"a read-only star.dat",
       [](const fs::path& g, const fs::path&) {
         make_read_only(g / "data/star.dat");
         return nullptr;
       },
       "File access denied.\n",
       {"Soubor data" + sep + "star.dat je jen pro čtení"}},
      {"a second install at once (the game's lock held)",
       [](const fs::path& g, const fs::path&) {
         return std::make_shared<LockHeld>(g / "data/.star-cz-lock-of-this-game");
       },
       "I/O error 32.\n",
       {"Na této hře právě běží jiná instalace překladu"}},
      {"a 0-byte star.exe",
       [](const fs::path& g, const fs::path& p) {
         write_bytes(g / "star.exe", "");
         fs::remove(p / "alone/versions.txt");  // else the unknown version is refused first
         return nullptr;
       },
       "Read beyond end of file.\n",
       {"Soubor star.exe je kratší, než má být (0 bajtů)"}},
#ifdef _WIN32
      {"star.exe held by another program",
       [](const fs::path& g, const fs::path&) {
         // Sharing "r" lets the installer read star.exe but grants it no writing or deleting.
         auto held = std::make_shared<HeldFile>(g / "star.exe", "r", HeldFile::kUntilLetGo);
         EXPECT_TRUE(held->holds());
         return held;
       },
       "I/O error 32.\n",
       {"Soubor star.exe drží otevřený jiný program", "Ukončete hru"}},
#endif
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.cause);
    // Each row gets its own demo, so one row's damage never reaches the next.
    TempDir tmp;
    const RunResult made = run(demo_program(), {tmp.path().string()});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    const fs::path game = tmp.path() / "game", package = tmp.path() / "package";
    fs::copy_file(cli_program(), package / program_file("star-cz-cli"));
    // Must stay a named variable: dropping the result would let go of the lock or file before the
    // installer starts. Declared after tmp, it is destroyed first, so nothing is held any more
    // when the folder is removed.
    const std::shared_ptr<void> cause = row.make(game, package);
    RunResult r = run((package / program_file("star-cz-cli")).string(), {game.string() + sep});
    // The Windows console writes CR LF, while the expected first lines end in a bare "\n".
    std::erase(r.err, '\r');
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_EQ(first_line(r.err), row.first_line);
    // first_line() keeps its line end, so the cut falls at the start of the second line. A text
    // that stood only in the first line would not count.
    const std::string below = r.err.substr(first_line(r.err).size());
    for (const std::string& part : row.named)
      EXPECT_NE(below.find(part), std::string::npos) << part << " in " << r.err;
  }
}

}  // namespace
}  // namespace starcz::test
