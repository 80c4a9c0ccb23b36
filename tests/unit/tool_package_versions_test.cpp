// package check against a package that lists its game versions: which
// listed version the game is, and how far the translation is in, as the
// installer's look before writing would find it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "commands.h"
#include "game/fingerprint.h"
#include "game/game_versions.h"
#include "program/installer_folders.h"
#include "shell/sequence.h"
#include "support/silent_window.h"
#include "synthetic/archive_fixture.h"
#include "test_layers/memory_files.h"
#include "version_fingerprints.h"

namespace starcz::tool {
namespace {

using files::MemoryFileSystem;

// The two archives share A.DAT, which the package translates, and differ only in B.DAT, bbb
// against cccc. The same translation fits both, yet their fingerprints cannot agree.
const std::string kOriginalDat =
    test::ArchiveBuilder().entry("A.DAT", "old!").entry("B.DAT", "bbb").entry("END", "").bytes();
const std::string kOtherDat =
    test::ArchiveBuilder().entry("A.DAT", "old!").entry("B.DAT", "cccc").entry("END", "").bytes();

// What the install makes of a game: star.exe and data/star.dat afterwards.
struct Installed {
  // The contents themselves, not paths, so that a test can put either file back alone and build a
  // half-installed game.
  std::string exe, dat;
};

// A package with two patches, and two versions of the game it fits.
void set_up(MemoryFileSystem& fs) {
  fs.put("/pkg/data/A.DAT", "new!");
  fs.put("/pkg/data/DUMMY", "");
  // Positions count from 1: in xabxxxxOLDxxx the text ab begins at 2 and OLD at 8, so both patches
  // apply to both games.
  fs.put("/pkg/alone/star.txt", "2\r\nAB\r\nab\r\n8\r\nNEW\r\nOLD\r\n");
  for (const char* extra : {"sound.bat", "cti_mne.txt", "config.bsp", "svitek.txt"}) {
    fs.put(std::string("/pkg/alone/") + extra, extra);
  }
  // The two executables differ only in their first byte, which no patch touches. That is enough to
  // make them different versions.
  fs.put("/cd/star.exe", "xabxxxxOLDxxx");
  fs.put("/cd/data/star.dat", kOriginalDat);
  fs.put("/gog/star.exe", "yabxxxxOLDxxx");
  fs.put("/gog/data/star.dat", kOtherDat);
}

// Runs the installer's own sequence from the package in /pkg and returns what it left. The game
// path must end in a slash, because the file names are appended to it directly.
Installed install(MemoryFileSystem& fs, const std::string& game) {
  test::SlotStateGuard fresh;
  test::SilentWindow window;
  // EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT; after a
  // failure the contents are still read and returned.
  EXPECT_EQ(run_install(fs, game, folders_of_program("/pkg/star-cz", '/'), window), InstallResult::Completed);
  return {fs.content(game + "star.exe"), fs.content(game + "data/star.dat")};
}

// The UTF-8 bytes of a low opening and a high closing quotation mark around the name. The literal
// is split because the C and D of CD are hex digits and would otherwise be read as part of the
// escape before them.
const std::string kCd =
    "\xE2\x80\x9E"
    "CD 1.04\xE2\x80\x9C";
// The report puts the name in these marks, while the list itself is built from the bare GOG.
const std::string kGog =
    "\xE2\x80\x9E"
    "GOG\xE2\x80\x9C";

TEST(PackageCheckVersions, TellsWhichListedVersionTheGameIsAndHowFarTheTranslationIsIn) {
  // The base state is prepared once: fingerprint both originals, install into /cd/ to get real
  // translated files, restore the originals, then add the list. Each case starts from a copy of
  // it.
  MemoryFileSystem base;
  set_up(base);
  // This has to come before the install below, which overwrites the /cd/ files the CD 1.04
  // fingerprints are taken from.
  const std::string list = format_game_versions({fingerprint_version(base, "/pkg", "/cd", "CD 1.04"),
                                                 fingerprint_version(base, "/pkg", "/gog", "GOG")});
  // The translated files come from a real install, so the installed cases also prove that the
  // fingerprints in the list match what the installer writes.
  const Installed cd = install(base, "/cd/");
  base.put("/cd/star.exe", "xabxxxxOLDxxx");
  base.put("/cd/data/star.dat", kOriginalDat);
  // Added only now, so the install above ran from a package without a list.
  base.put("/pkg/alone/versions.txt", list);

  struct Case {
    const char* what;
    std::function<void(MemoryFileSystem&)> game;  // changes /cd/
    // An original, installed or half-installed game of a listed version gives 0, since the
    // installer can go on from there; an unknown game or a list that does not read gives 1.
    int status;
    std::string verdict;  // the line, in full or its beginning
  } cases[] = {
      {"the original", [](MemoryFileSystem&) {}, 0,
       "Game version: " + kCd + ", the original: the translation fits it\n"},
      {"another listed version's original",
       [](MemoryFileSystem& fs) {
         fs.put("/cd/star.exe", fs.content("/gog/star.exe"));
         // Both files have to change together: a star.exe of one version beside the star.dat of
         // another belongs to no listed version, as a later case shows.
         fs.put("/cd/data/star.dat", kOtherDat);
       },
       0, "Game version: " + kGog + ", the original: the translation fits it\n"},
      {"installed",
       [&](MemoryFileSystem& fs) {
         fs.put("/cd/star.exe", cd.exe);
         fs.put("/cd/data/star.dat", cd.dat);
       },
       0,
       "Game version: " + kCd +
           ", with this translation installed: the installer offers the original back\n"},
      {"star.exe translated, star.dat not", [&](MemoryFileSystem& fs) { fs.put("/cd/star.exe", cd.exe); }, 0,
       "Game version: " + kCd +
           ", half installed (star.exe translated, data/star.dat original): the installer completes the "
           "install\n"},
      {"star.dat translated, star.exe not",
       [&](MemoryFileSystem& fs) { fs.put("/cd/data/star.dat", cd.dat); }, 0,
       "Game version: " + kCd +
           ", half installed (star.exe original, data/star.dat translated): the installer completes the "
           "install\n"},
      {"star.exe patched in part", [](MemoryFileSystem& fs) { fs.put("/cd/star.exe", "xABxxxxOLDxxx"); }, 0,
       "Game version: " + kCd +
           ", half installed (star.exe partly patched, data/star.dat original): the installer completes the "
           "install\n"},
      {"star.exe of no listed version", [](MemoryFileSystem& fs) { fs.put("/cd/star.exe", "zabxxxxOLDxxx"); },
       1,
       "Game version: none of those alone/versions.txt lists (" + kCd + ", " + kGog +
           "): star.exe 13 bytes, "
           "SHA-256 " +
           short_id(fingerprint_of_bytes("zabxxxxOLDxxx")) + "; data/star.dat " +
           std::to_string(kOriginalDat.size()) + " bytes, SHA-256 " +
           short_id(fingerprint_of_bytes(kOriginalDat)) + "\n"},
      {"star.exe of one version, star.dat of another",
       [](MemoryFileSystem& fs) { fs.put("/cd/data/star.dat", kOtherDat); }, 1,
       "Game version: none of those alone/versions.txt lists"},
      {"no star.exe", [](MemoryFileSystem& fs) { fs.delete_file("/cd/star.exe"); }, 1,
       "Game version: none of those alone/versions.txt lists (" + kCd + ", " + kGog +
           "): star.exe missing; "},
      {"a list that does not read",
       [](MemoryFileSystem& fs) { fs.put("/pkg/alone/versions.txt", "version CD\r\nkept star.exe 1 2\r\n"); },
       1, "Game version: not known, alone/versions.txt does not read\n"},
      {"a list of no version",
       [](MemoryFileSystem& fs) { fs.put("/pkg/alone/versions.txt", "# nothing yet\r\n"); }, 1,
       "Game version: not known, alone/versions.txt does not read\n"},
  };
  // In the partly patched case xABxxxxOLDxxx has the patch at 2 applied and the one at 8 not, so
  // it equals neither the original nor the translated file and still has to be recognised as CD
  // 1.04.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    // A fresh copy for each case keeps one change from reaching the next. The listed paths get
    // their leading slash back here.
    for (const std::string& path : base.all_files("/")) fs.put("/" + path, base.content("/" + path));
    c.game(fs);
    Printed printed;
    test::SlotStateGuard fresh;
    EXPECT_EQ(run_package_check(fs, "/pkg", "/cd", printed), c.status) << printed.out;
    // The two line ends before the verdict demand that it opens a paragraph of its own. A verdict
    // that ends in a line end fixes the whole line, one without it only the beginning.
    EXPECT_NE(printed.out.find("\n\n" + c.verdict), std::string::npos) << printed.out;
  }
}

TEST(PackageCheckVersions, WhatStopsTheInstallerIsAProblemWithItsLine) {
  struct Case {
    const char* list;
    std::string problem;
  } cases[] = {
      {"version CD\r\nkept star.exe 1 2\r\n",
       "alone/versions.txt line 2: unknown keyword \"kept\": a line begins with version, original or "
       "translated, "
       "or # for a comment: the installer would refuse to install from this package"},
      {"# nothing yet\r\n",
       "alone/versions.txt line 1: no version is listed: the installer would refuse to install from this "
       "package"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    MemoryFileSystem fs;
    set_up(fs);
    fs.put("/pkg/alone/versions.txt", c.list);
    Printed printed;
    test::SlotStateGuard fresh;
    EXPECT_EQ(run_package_check(fs, "/pkg", "/cd", printed), 1);
    // The indent and the closing line end make this the complete line of the report, so nothing
    // may be added to the problem's wording.
    EXPECT_NE(printed.out.find("  PROBLEM: " + c.problem + "\n"), std::string::npos) << printed.out;
  }
  // An unknown game is one.
  MemoryFileSystem fs;
  set_up(fs);
  // Only the GOG version is listed, while the game checked below is the one in /cd, whose star.exe
  // and star.dat both differ from it.
  fs.put("/pkg/alone/versions.txt", format_game_versions({fingerprint_version(fs, "/pkg", "/gog", "GOG")}));
  Printed printed;
  test::SlotStateGuard fresh;
  EXPECT_EQ(run_package_check(fs, "/pkg", "/cd", printed), 1);
  // Exactly one problem is expected: the patches and the archive still fit this game, and it is
  // refused for its version alone.
  EXPECT_NE(
      printed.out.find("Result: 1 problem:\n  - the game is none of the versions alone/versions.txt lists: "
                       "the installer would refuse it and change nothing\n"),
      std::string::npos)
      << printed.out;
}

TEST(PackageCheckVersions, APackageWithoutAListSaysNothingOfVersions) {
  MemoryFileSystem fs;
  set_up(fs);
  Printed printed;
  test::SlotStateGuard fresh;
  // The same game and package pass with status 0 here, so in the tests above the failures come
  // from the list and not from the rest of the package.
  EXPECT_EQ(run_package_check(fs, "/pkg", "/cd", printed), 0) << printed.out;
  EXPECT_EQ(printed.out.find("Game version"), std::string::npos) << printed.out;
}

}  // namespace
}  // namespace starcz::tool
