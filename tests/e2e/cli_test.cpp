// The real star-cz-cli, copied into a package folder and run on a game folder,
// as a player's script would run it; on Linux and, cross-built, under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <memory>

#include "e2e/demo_lists.h"
#include "e2e/held_file.h"
#include "e2e/programs.h"
#include "e2e/tree_copy.h"
#include "support/test_util.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace starcz::test {
namespace {

// Runs the built installer as a child process on freshly made demo folders and judges it by exit
// code, printed lines and the bytes left on disk. The fixture makes a game and a package, puts the
// installer into the package and keeps the contents from before the run as the baseline for later
// comparisons. Small readers for paths, output lines and the archive directory serve those
// comparisons. Most folder layouts and failures are rows of one table: each row gets a new demo,
// prepares it, runs the installer and checks the result. A row that moves the game or the package
// must point the fixture at the new place, because the checks look there.
constexpr int kDataStart = 24842;
constexpr const char* kWrongFolder = "Vyberte, prosim, spravnou cestu ke hre...";
constexpr const char* kWhatAGameFolderHolds =
    "Ve složce hry je program star.exe a složka data se souborem star.dat: vyberte tuto složku.";
const std::vector<std::string> kStages = {
    "Rozkládám původní soubor...", "Skládám nový soubor...",    "Uklízím po sobě...",
    "Upravuji EXE soubor...",      "Kopíruji další soubory...", "Hotovo",
};
const char* const kExtraFiles[] = {"sound.bat", "cti_mne.txt", "config.bsp", "svitek.txt"};

// An independent reader of the archive for checking results: name (first
// 17 bytes up to a zero, as the demo writes them), offset and length.
struct Slot {
  std::string name;
  std::uint32_t offset;
};

// Slots are 20 bytes each and start at byte 1: 17 bytes of name, then a 3-byte offset, lowest byte
// first. Slot 2 therefore starts at byte 41 and has its offset in bytes 58 to 60; the bytes 10 02
// 01 (hex) there give 0x010210. The slots are read straight from memory, so the archive must hold
// at least 1 + 20 * 1242 = 24841 bytes.
std::vector<Slot> read_directory(const std::string& archive) {
  std::vector<Slot> slots;
  for (int k = 0; k < 1242; ++k) {
    const char* s = archive.data() + 1 + 20 * k;
    // A name that fills all 17 bytes has no closing zero; the limit keeps the read from running on
    // into the offset bytes.
    std::string name(s, strnlen(s, 17));
    // The step through unsigned char matters where char is signed: a byte of 0x80 or more would
    // otherwise widen to a negative value and set the high bits of the combined offset.
    const auto b = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[i])); };
    slots.push_back({name, b(17) | (b(18) << 8) | (b(19) << 16)});
  }
  return slots;
}

std::string utf8(const fs::path& path) {
  // u8string gives UTF-8 on each platform, while string() on Windows would convert to the narrow
  // code page. The bytes are then copied one by one, since std::string does not take char8_t text
  // directly.
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

fs::path from_utf8(const std::string& text) {
  // Building the path from char8_t text tells it that the bytes are UTF-8; from a plain
  // std::string, Windows would read them in its code page.
  return fs::path(std::u8string(text.begin(), text.end()));
}

// Only text closed by a newline counts as a line: "a\nb" gives just "a", and "a\n\n" gives "a" and
// an empty line. A last status without its newline would therefore be missing from the result.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::string::size_type start = 0, end;
  while ((end = text.find('\n', start)) != std::string::npos) {
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

class CliTest : public ::testing::Test {
 public:  // the rows of a table reach in
  void SetUp() override { make_demo("demo"); }

  // A fresh demo game and package under tmp/name, the installer in the package.
  void make_demo(const std::string& name) {
    // The ASSERT macros leave the function by a plain return, which is why this helper returns
    // void and hands its results over in the fixture's members.
    RunResult made = run(demo_program(), {utf8(tmp.path() / name)});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    package = tmp.path() / name / "package";
    // The plain install, of a package that lists no game versions: the look
    // at the game before writing and the restore have tests of their own.
    fs::remove(package / "alone/versions.txt");
    game = tmp.path() / name / "game";
    installer = package / program_file("star-cz-cli");
    // Runs through install() by default pass only the game folder and set no working folder, so
    // the package has to be found from where the program itself stands.
    fs::copy_file(cli_program(), installer);
    // The table test calls this once per row on the same fixture, so names from an earlier demo
    // must not stay in the map.
    translated.clear();
    for (const auto& e : fs::directory_iterator(package / "data")) {
      translated[e.path().filename().string()] = read_bytes(e.path());
    }
    // These copies have to be taken before the installer runs; later checks use them to tell an
    // untouched file from a changed one.
    archive_before = read_bytes(game / "data/star.dat");
    exe_before = read_bytes(game / "star.exe");
    sound_bat_before = read_bytes(game / "sound.bat");
  }

  RunResult install(const std::string& game_dir, const fs::path& program = {}, const fs::path& cwd = {}) {
    // An empty program stands for the installer in the current package, looked up at the time of
    // the call, so a row may have moved the package before.
    RunResult r = run(utf8(program.empty() ? installer : program), {game_dir}, {}, utf8(cwd));
#ifdef _WIN32
    // The console's text mode ends lines with CR LF.
    for (std::string* text : {&r.out, &r.err}) std::erase(*text, '\r');
#endif
    return r;
  }
  RunResult install() {
    return install(utf8(game) + "/");
  }

  // Every translated file stands in the archive where its slot says.
  void expect_translated_archive(const fs::path& game_dir) {
    const std::string archive = read_bytes(game_dir / "data/star.dat");
    const std::vector<Slot> slots = read_directory(archive);
    int found = 0;
    // A slot's length comes from the offset of the next slot, so the last slot serves only as an
    // end mark and is not compared.
    for (std::size_t k = 0; k + 1 < slots.size(); ++k) {
      auto it = translated.find(slots[k].name);
      if (it == translated.end() || it->first == "DUMMY") continue;
      // With offsets 100 and 350 in neighbouring slots the file is 250 bytes long and starts at
      // byte 24842 + 100 = 24942 of the archive.
      const std::uint32_t length = slots[k + 1].offset - slots[k].offset;
      EXPECT_EQ(archive.substr(kDataStart + slots[k].offset, length), it->second) << slots[k].name;
      ++found;
    }
    // Comparing contents alone would pass if a translated name were missing from the directory, so
    // the matches are counted too. The one left out is DUMMY, which the loop skips and which the
    // package must therefore contain.
    EXPECT_EQ(found, static_cast<int>(translated.size()) - 1);
  }

  void expect_package_as_shipped() {
    std::map<std::string, std::string> left;
    for (const auto& e : fs::directory_iterator(package / "data")) {
      left[e.path().filename().string()] = read_bytes(e.path());
    }
    // Comparing whole maps catches a file that was removed, added or altered, not just a differing
    // count.
    EXPECT_EQ(left, translated);
  }

  void expect_extras_copied(const fs::path& game_dir) {
    for (const char* name : kExtraFiles) {
      EXPECT_EQ(read_bytes(game_dir / name), read_bytes(package / "alone" / name)) << name;
    }
  }

  TempDir tmp;
  fs::path package;
  fs::path game;
  fs::path installer;
  std::map<std::string, std::string> translated;  // the package's data folder before the run
  std::string archive_before;
  std::string exe_before;
  std::string sound_bat_before;
#ifdef _WIN32
  // It belongs to the fixture because the hold must outlast the row's prepare step and go on while
  // the installer runs.
  std::unique_ptr<HeldFile> held;  // another program holding a game file during a row's run
#endif
};

TEST_F(CliTest, InstallsTheDemoToTheEnd) {
  RunResult r = install();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> out = lines(r.out);
  // Guards the indexing below: six stages and two lines of the completion message make eight
  // lines, up to out[7].
  ASSERT_GE(out.size(), kStages.size() + 2);
  for (std::size_t i = 0; i < kStages.size(); ++i) EXPECT_EQ(out[i], kStages[i]);
  EXPECT_EQ(out[6].rfind("   Instalace je dokoncena.", 0), 0u);
  EXPECT_EQ(out[7], "   Trelomir");

  expect_translated_archive(game);

  // The working folder holds what it was shipped with, the extra files are in the game folder.
  expect_package_as_shipped();
  expect_extras_copied(game);
  // The patch list changed the executable, and only where its texts stand.
  const std::string exe = read_bytes(game / "star.exe");
  ASSERT_EQ(exe.size(), exe_before.size());
  EXPECT_EQ(exe.substr(0x1000, 19), "V\xEDtejte ve m\xECst\xEC   ");
  std::size_t changed = 0;
  // Each differing byte adds one. The upper bound below is five patches of 19 bytes, 95 in all;
  // the count may be lower, since a replacement byte can equal the one it replaces.
  for (std::size_t i = 0; i < exe.size(); ++i) changed += exe[i] != exe_before[i];
  EXPECT_GT(changed, 0u);
  EXPECT_LE(changed, 5u * 19u);
  // Exactly: each patch matches fully and is replaced whole.
  std::string patched = exe_before;
  patched.replace(0x1000, 19, "V\xEDtejte ve m\xECst\xEC   ");
  patched.replace(0x1400, 19, "Na\x9Al jsi truhlu    ");
  // The literal is split because a hex escape takes in every hex digit that follows: without the
  // break, the "e" after \xF8 would become part of the escape.
  patched.replace(0x1800, 19,
                  "Dve\xF8"
                  "e jsou zam\xE8"
                  "eny.");
  patched.replace(0x1C00, 19, "Ulo\x9Eit hru         ");
  patched.replace(0x2000, 19, "Nahr\xE1t hru         ");
  // Compared inside EXPECT_TRUE so that a failure prints the short message instead of two whole
  // binary files.
  EXPECT_TRUE(exe == patched) << "the executable differs from the exact patched bytes";
}

TEST_F(CliTest, PartlyMatchingPatchesReplaceOnlyTheBytesThatMatch) {
  write_bytes(package / "alone/star.txt", kPartlyMatchingList);
  RunResult r = install();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string exe = read_bytes(game / "star.exe");
  EXPECT_EQ(exe.substr(0x2000, 19), exe_before.substr(0x2000, 19));  // expected text matched nowhere
  // Exactly: full matches replaced whole, partial ones where they match.
  std::string patched = exe_before;
  patched.replace(0x1000, 19, "V\xEDtejte ve m\xECst\xEC   ");
  patched.replace(0x1400, 19, "Na\x9Al jsi truhlu    ");
  // A partial match gives a mixture: the first twelve bytes come from the replacement, while
  // "locked." at the end is what the executable already had. At 0x1C00 likewise only the first
  // four bytes are replaced.
  patched.replace(0x1800, 19,
                  "Dve\xF8"
                  "e jsou zlocked.");
  patched.replace(0x1C00, 19, "Ulo\x9E game          ");
  EXPECT_TRUE(exe == patched) << "the executable differs from the exact patched bytes";
}

TEST_F(CliTest, SecondRunOnTheRebuiltArchiveGivesTheSameArchive) {
  const fs::path saved = tmp.path() / "data-saved";
  fs::copy(package / "data", saved);
  ASSERT_EQ(install().exit_code, 0);
  const std::string first = read_bytes(game / "data/star.dat");
  // Puts the package's files back as they were before the first run, so that the two runs differ
  // only in the archive they start from: the original one, then the rebuilt one.
  copy_over(saved, package / "data");
  RunResult again = install();
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(read_bytes(game / "data/star.dat"), first);
}

// How a row runs the installer.
struct Scene {
  std::string game_dir;   // the argument
  fs::path program = {};  // empty: the installer in the package
  fs::path cwd = {};      // empty: this test's own
  bool skip = false;      // what the row needs is not here
};

// One case of the table. The prepare step sets up the folders and says how to run, the results are
// compared, then check looks at the disk. An empty out or last_status means that this comparison
// is left out, not that empty output is expected.
struct Row {
  const char* name;
  std::function<Scene(CliTest&)> prepare;
  int exit_code;
  std::string err;               // stderr, exactly
  std::vector<std::string> out;  // stdout's lines, exactly, when given
  std::string last_status;       // stdout's last line, when given
  std::function<void(CliTest&)> check;
};

// A game folder given as a player gives it, with the system's separators.
std::string native_dir(const fs::path& folder) {
  // make_preferred changes the path it is called on, hence the copy. It turns slashes into
  // backslashes on Windows and changes nothing on Linux.
  return utf8(fs::path(folder).make_preferred());
}

// A new folder below base whose path is exactly `length` characters long.
fs::path folder_of_length(const fs::path& base, std::size_t length) {
  fs::path folder = base;
  // Each round adds a separator and up to 40 letters, which keeps every added name far below the
  // usual limit for one component. From 20 characters to 100: 40 letters give 61, then 38 give
  // 100. The condition leaves room for at least one letter, so no empty component is added.
  while (utf8(folder).size() + 1 < length) {
    folder /= std::string(std::min<std::size_t>(40, length - utf8(folder).size() - 1), 'd');
  }
  fs::create_directories(folder);
  return folder;
}

#ifdef _WIN32
// Drives the runner under Wine sets up as spare, "d:" and "e:"; empty elsewhere.
std::vector<std::string> spare_drives() {
  std::vector<std::string> drives;
  const char* given = std::getenv("STARCZ_E2E_SPARE_DRIVES");
  // Takes two characters and drops three, the third being a separator: "d: e:" gives "d:" and then
  // "e:". The min covers the last entry, which has no separator after it, and an unset variable
  // counts as an empty list.
  for (std::string list = given ? given : ""; list.size() >= 2;
       list.erase(0, std::min(list.size(), std::size_t{3}))) {
    drives.push_back(list.substr(0, 2));
  }
  return drives;
}

// The archive held by another program: fine once it lets go, else reported.
Row held_row(const char* name, const char* sharing, int ms, bool across_replacement, int exit_code,
             const std::string& err, std::vector<std::string> out) {
  // The functions capture by value because they run long after this call has returned. A row
  // expected to fail must list at least one output line, since its last one becomes the expected
  // last status.
  return {name,
          [=](CliTest& t) {
            const fs::path archive = t.game / "data/star.dat";
            t.held = std::make_unique<HeldFile>(archive, sharing, ms,
                                                across_replacement ? archive.string() + ".tmp" : fs::path());
            // Without this check the row could pass with nothing held at all, and would say
            // nothing about sharing.
            EXPECT_TRUE(t.held->holds()) << name;
            return Scene{utf8(t.game)};
          },
          exit_code,
          err,
          out,
          exit_code == 0 ? "" : out.back(),
          [=](CliTest& t) {
            if (exit_code == 0) {
              t.expect_translated_archive(t.game);
              t.held.reset();
              return;
            }
            // A failed replacement must leave the old archive byte for byte and no temporary file
            // beside it; otherwise the retry below would not start from a whole game.
            EXPECT_EQ(read_bytes(t.game / "data/star.dat"), t.archive_before);
            EXPECT_FALSE(fs::exists(t.game / "data/star.dat.tmp"));
            t.held.reset();  // the other program ends: now the install goes through
            const RunResult again = t.install(utf8(t.game));
            EXPECT_EQ(again.exit_code, 0) << again.err;
            t.expect_translated_archive(t.game);
          }};
}
#endif

TEST_F(CliTest, GameFoldersAsPlayersGiveThem) {
  const std::vector<std::string> all = [] {
    std::vector<std::string> v = kStages;
    v.push_back(
        "   Instalace je dokoncena. Nicmene nepovedlo se prelozit jeden svitek, proto je prilozen do "
        "adresare hry soubor svitek.txt, kde je svitek prelozen. Omlouvam se za neprijemnost, ale "
        "ukladani bitmap Atticu jsem ani po tech letech nerozlustil...");
    v.push_back("   Trelomir");
    return v;
  }();
  const std::vector<std::string> unpacking = {kStages[0]};
  const std::string czech = "Hv\xC4\x9Bzdn\xC3\xA1 stezka";  // "Hvězdná stezka"

  std::vector<Row> rows = {
      {"with a trailing backslash", [](CliTest& t) { return Scene{native_dir(t.game) + "\\"}; }, 0, "", all,
       "",
       [](CliTest& t) {
         t.expect_translated_archive(t.game);
         t.expect_extras_copied(t.game);
         EXPECT_NE(read_bytes(t.game / "data/star.dat"), t.archive_before);
         for (const auto& e : fs::directory_iterator(t.game / "data")) {
           std::string name = e.path().filename().string();
           // Folding the name finds a leftover temporary file in whatever case it was written.
           std::transform(name.begin(), name.end(), name.begin(), ::tolower);
           EXPECT_EQ(name.find("tmp"), std::string::npos) << name;
         }
         t.expect_package_as_shipped();
       }},
      {"without a trailing separator", [](CliTest& t) { return Scene{utf8(t.game)}; }, 0, "", all, "",
       [](CliTest& t) { t.expect_translated_archive(t.game); }},
      {"a Czech name given with forward slashes",
       [czech](CliTest& t) {
         fs::create_directories(t.game.parent_path() / "Hry");
         const fs::path moved = t.game.parent_path() / "Hry" / from_utf8(czech);
         fs::rename(t.game, moved);
         t.game = moved;
         std::string dir = utf8(moved);
         // On Windows the path text comes with backslashes, so this makes the argument differ from
         // the native form; on Linux the path has slashes already.
         std::replace(dir.begin(), dir.end(), '\\', '/');
         return Scene{dir};
       },
       0, "", all, "",
       [](CliTest& t) {
         t.expect_translated_archive(t.game);
         EXPECT_EQ(read_bytes(t.game / "svitek.txt"), read_bytes(t.package / "alone/svitek.txt"));
       }},
      // Windows (and Wine) start no program whose path passes 259 characters:
      // the package is as deep as a program can be started from.
      {"the game deeper than 300 characters, the package's files deeper than 260",
       [](CliTest& t) {
         const fs::path deep_game = folder_of_length(t.game.parent_path() / "g", 310);
         const std::size_t program_name = 1 + program_file("star-cz-cli").size();
         // The package folder gets what remains of 259 characters after the separator and the
         // program's name; an 11-character name leaves 259 - 12 = 247.
         const fs::path deep_package = folder_of_length(t.game.parent_path() / "p", 259 - program_name);
         fs::rename(t.game, deep_game / "game");
         // The helper has created this folder, and Windows does not rename a folder onto an
         // existing one. The empty last folder is removed so that the package can take its place;
         // the game needs no such step, as it moves to a new name inside its folder.
         fs::remove(deep_package);
         fs::rename(t.package, deep_package);
         t.game = deep_game / "game";
         t.package = deep_package;
         const fs::path program = t.package / program_file("star-cz-cli");
         EXPECT_EQ(utf8(program).size(), 259u);
         return Scene{native_dir(t.game) + "\\", program, t.package};
       },
       0, "", all, "",
       [](CliTest& t) {
         t.expect_translated_archive(t.game);
         t.expect_extras_copied(t.game);
         t.expect_package_as_shipped();
       }},
      {"the package folder, which has no data\\star.dat",
       [](CliTest& t) { return Scene{utf8(t.package)}; },
       2,
       "",
       {kWrongFolder, kWhatAGameFolderHolds},
       "",
       [](CliTest& t) { t.expect_package_as_shipped(); }},
      {"no archive",
       [](CliTest& t) {
         fs::remove(t.game / "data/star.dat");
         return Scene{utf8(t.game) + "/"};
       },
       2,
       "",
       {kWrongFolder, kWhatAGameFolderHolds},
       "",
       [](CliTest& t) {
         EXPECT_EQ(read_bytes(t.game / "star.exe"), t.exe_before);
         // Together with the untouched executable this shows that the folder is refused before any
         // unpacking, not after part of the work.
         EXPECT_FALSE(fs::exists(t.package / "data/AA.tmp"));
         EXPECT_FALSE(fs::exists(t.game / "svitek.txt"));
       }},
      {"the archive is a folder",
       [](CliTest& t) {
         fs::remove(t.game / "data/star.dat");
         // Something named star.dat does exist here, so a check for mere existence would let this
         // folder through.
         fs::create_directory(t.game / "data/star.dat");
         return Scene{utf8(t.game) + "/"};
       },
       2,
       "",
       {kWrongFolder, kWhatAGameFolderHolds},
       "",
       [](CliTest& t) {
         EXPECT_EQ(read_bytes(t.game / "star.exe"), t.exe_before);
         EXPECT_FALSE(fs::exists(t.package / "data/AA.tmp"));
         EXPECT_FALSE(fs::exists(t.game / "svitek.txt"));
       }},
      {"no star.exe: stages 1 to 3, then the error",
       [](CliTest& t) {
         fs::remove(t.game / "star.exe");
         return Scene{utf8(t.game) + "/"};
       },
       1,
       "File not found.\n",
       {},
       "Upravuji EXE soubor...",
       [](CliTest& t) {
         // The extra files belong to the stage after patching, so a run stopped at the executable
         // must not have copied them: svitek.txt is absent and sound.bat still has its old
         // content.
         EXPECT_FALSE(fs::exists(t.game / "svitek.txt"));
         EXPECT_EQ(read_bytes(t.game / "sound.bat"), t.sound_bat_before);
       }},
      {"a read-only star.exe",
       [](CliTest& t) {
         set_read_only(t.game / "star.exe", true);
         return Scene{utf8(t.game) + "/"};
       },
       1,
       "File access denied.\n",
       {},
       "Upravuji EXE soubor...",
       [](CliTest& t) { EXPECT_EQ(read_bytes(t.game / "star.exe"), t.exe_before); }},
      {"a read-only archive",
       [](CliTest& t) {
         set_read_only(t.game / "data/star.dat", true);
         return Scene{utf8(t.game) + "/"};
       },
       1, "File access denied.\n", unpacking, "",
       [](CliTest& t) { EXPECT_EQ(read_bytes(t.game / "data/star.dat"), t.archive_before); }},
#ifdef _WIN32
      {"installer and game each at a drive's root: \"e:\\\" and \"d:\\\"",
       [](CliTest& t) {
         const std::vector<std::string> drives = spare_drives();
         if (drives.size() < 2) return Scene{"", {}, {}, true};
         const fs::path game_root = drives[0] + "\\", package_root = drives[1] + "\\";
         // Copied rather than renamed, because a drive's root cannot be replaced by a folder and a
         // folder cannot be renamed across drives.
         copy_over(t.game, game_root);
         copy_over(t.package, package_root);
         t.game = game_root;
         t.package = package_root;
         return Scene{drives[0] + "\\", package_root / program_file("star-cz-cli"), package_root};
       },
       0, "", all, "",
       [](CliTest& t) {
         EXPECT_EQ(read_bytes(t.game / "config.bsp"), read_bytes(t.package / "alone/config.bsp"));
         t.expect_translated_archive(t.game);
         t.expect_package_as_shipped();
       }},
      held_row("the archive held without write sharing for 0.5 s at the start", "r", 500, false, 0, "", all),
      held_row("the archive held without delete sharing for 0.5 s across the replacement", "rw", 500, true, 0,
               "", all),
      held_row("the archive held without write sharing for good", "r", HeldFile::kUntilLetGo, false, 1,
               "I/O error 32.\n", unpacking),
      held_row("the archive held without delete sharing for good", "rw", HeldFile::kUntilLetGo, false, 1,
               "File access denied.\n", {kStages[0], kStages[1]}),
#endif
  };

  int index = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets a folder of its own, so files that one row moved, removed or made read-only
    // cannot affect the next.
    make_demo("row" + std::to_string(index++));
    const Scene scene = row.prepare(*this);
    if (scene.skip) {
      std::cout << "skipped here: " << row.name << "\n";
      continue;
    }
    const auto start = std::chrono::steady_clock::now();
    const RunResult r = install(scene.game_dir, scene.program, scene.cwd);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The time is only printed for information; no row fails for being slow.
    std::cout << row.name << ": " << took.count() << " ms\n";
    EXPECT_EQ(r.exit_code, row.exit_code) << r.out << r.err;
    // Only the first line of stderr is compared, and the expected texts include its newline.
    EXPECT_EQ(first_line(r.err), row.err);
    const std::vector<std::string> out = lines(r.out);
    if (!row.out.empty()) {
      EXPECT_EQ(out, row.out);
    }
    if (!row.last_status.empty()) {
      // back() on an empty vector is undefined, so this stops the test rather than only recording
      // a failure.
      ASSERT_FALSE(out.empty());
      EXPECT_EQ(out.back(), row.last_status);
    }
    if (row.check) row.check(*this);
#ifdef _WIN32
    // Ends a hold that the row's check left in place, before the next row starts or the temporary
    // folder is deleted; Windows would refuse to delete a file held without delete sharing.
    held.reset();
#endif
  }
}

TEST_F(CliTest, CommandLineAsProgramsHaveIt) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;  // at the start of stdout for status 0, of stderr otherwise
  } cases[] = {
      {{"--version"}, 0, "star-cz-cli 1."},
      {{"--help"}, 0, "usage: star-cz-cli [--] [GAMEDIR]\n"},
      {{"-h"}, 0, "usage: star-cz-cli [--] [GAMEDIR]\n"},
      {{"/?"}, 0, "usage: star-cz-cli [--] [GAMEDIR]\n"},  // as Windows programs take it
      {{"--bogus"}, 2, "star-cz-cli: unknown option --bogus\nusage: star-cz-cli"},
      {{"a", "b"}, 2, "star-cz-cli: only one game folder, not also b\nusage: star-cz-cli"},
  };
  for (const Case& c : cases) {
    RunResult r = run(utf8(installer), c.args);
#ifdef _WIN32
    for (std::string* text : {&r.out, &r.err}) std::erase(*text, '\r');  // the console's text mode
#endif
    EXPECT_EQ(r.exit_code, c.status) << c.says;
    const std::string& text = c.status == 0 ? r.out : r.err;
    // Only the beginning is compared, so the rest of the version number and of the usage text may
    // change without breaking these cases.
    EXPECT_EQ(text.substr(0, std::string(c.says).size()), c.says) << text;
  }
  // None of the calls above may start an install, not even those that end with status 0.
  EXPECT_EQ(read_bytes(game / "data/star.dat"), archive_before);
  // After --, a folder named like an option is the game folder.
  fs::rename(game, tmp.path() / "-game");
  game = tmp.path() / "-game";
  const RunResult dashed = run(utf8(installer), {"--", utf8(game)}, {}, tmp.dir());
  EXPECT_EQ(dashed.exit_code, 0) << dashed.err;
  expect_translated_archive(game);
}

#ifndef _WIN32  // on Windows, c:\star is a folder of the machine, not of the test
TEST_F(CliTest, TheDefaultGameFolderIsCStar) {
  // Run in the temporary folder, where no "c:" exists yet: on Linux the default path is relative
  // to the working folder, so the first run must report a wrong folder.
  RunResult r = run(utf8(installer), {}, {}, tmp.dir());
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.out, std::string(kWrongFolder) + "\n" + kWhatAGameFolderHolds + "\n");
  // With a folder "c:" holding the game, the default path finds it.
  fs::create_directories(tmp.path() / "c:");
  fs::rename(game, tmp.path() / "c:/star");
  r = run(utf8(installer), {}, {}, tmp.dir());
  EXPECT_EQ(r.exit_code, 0) << r.err;
}
#endif

TEST_F(CliTest, CleaningLeavesEverythingThatWasThere) {
  const fs::path shipped = tmp.path() / "shipped";
  // Copied before the odd files are added, so that it lists only the shipped names; the three
  // extra ones are added to the expected list by hand.
  fs::copy(package / "data", shipped);
  write_bytes(package / "data/.hidden", "h");
#ifdef _WIN32
  SetFileAttributesW((package / "data/.hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
#endif
  write_bytes(package / "data/KEEP.RO", "r");
  set_read_only(package / "data/KEEP.RO", true);
  fs::create_directory(package / "data/sub");
  write_bytes(package / "data/sub/inner.txt", "i");
  RunResult r = install();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(package / "data")) left.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so both lists are sorted before they are compared.
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected = {".hidden", "KEEP.RO", "sub"};
  for (const auto& e : fs::directory_iterator(shipped)) expected.push_back(e.path().filename().string());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
  EXPECT_EQ(read_bytes(package / "data/sub/inner.txt"), "i");
}

TEST_F(CliTest, AMissingExtraFileIsSkippedSilentlyAndOthersReplaced) {
  fs::remove(package / "alone/config.bsp");
  // Where file names are case-sensitive, the demo's sound.bat would otherwise stay beside
  // SOUND.BAT and the count of matching files below would prove nothing.
  fs::remove(game / "sound.bat");
  write_bytes(game / "SOUND.BAT", "old");  // replaced whatever its case
  RunResult r = install();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(lines(r.out)[5], "Hotovo");
  EXPECT_FALSE(fs::exists(game / "config.bsp"));
  EXPECT_EQ(read_bytes(game / "SOUND.BAT"), read_bytes(package / "alone/sound.bat"));
  std::vector<std::string> sound_files;  // one file, under the name it had
  for (const auto& e : fs::directory_iterator(game)) {
    std::string name = e.path().filename().string();
    std::string folded = name;
    std::transform(folded.begin(), folded.end(), folded.begin(), ::tolower);
    if (folded == "sound.bat") sound_files.push_back(name);
  }
  // Comparing the whole list checks two things at once: no second file appeared under the
  // package's spelling, and the existing spelling was kept.
  EXPECT_EQ(sound_files, std::vector<std::string>{"SOUND.BAT"});
  EXPECT_EQ(read_bytes(game / "svitek.txt"), read_bytes(package / "alone/svitek.txt"));
}

}  // namespace
}  // namespace starcz::test
