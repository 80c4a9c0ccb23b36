// star-cz-demo OUTDIR: makes a synthetic game folder (OUTDIR/game) and an
// installer package for it (OUTDIR/package, without the program itself)
// that lists the game's version and carries the player's text as this
// system's release does. Nothing of any real game is used: names, data and
// texts are made up.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/files.h"
#include "game/game_versions.h"
#include "program/version_line.h"
#include "synthetic/archive_fixture.h"
#include "synthetic/random_bytes.h"
#include "synthetic/write_file.h"
#include "version_fingerprints.h"

// The player's text of docs/ in this system's release form, built in
// (tools/demo/CMakeLists.txt).
std::string demo_player_text();

namespace fs = std::filesystem;
using starcz::test::random_bytes;
using starcz::test::write_file;

namespace {

// The demo game's version, as the player is told it.
constexpr const char* kLabel = "demo";

struct Entry {
  std::string name;
  std::string data;
  bool placeholder = false;  // "DUMMY" without an offset
};

// Upper-case 8.3 names in the style of an old game's data files.
std::vector<Entry> make_entries(std::mt19937& rng, int count) {
  const char* stems[] = {"TOWN", "DUNG", "MONST", "SPELL",  "ITEM", "NPC",
                         "TEXT", "MAP",  "FIGHT", "TEMPLE", "SHIP", "CITY"};
  const char* exts[] = {".DAT", ".TXT", ".PAL", ".IMG", ".SND", ".MAP", ".LTX"};
  std::vector<Entry> entries;
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%03d%s", stems[i % 12], i / 12, exts[(i * 7 + i / 12) % 7]);
    std::size_t size = rng() % 600;
    if (i % 97 == 5) size = 0;   // some empty entries
    if (i == 40) size = 120000;  // one entry larger than the copy buffer
    entries.push_back({name, random_bytes(rng, size)});
  }
  // Placeholders early in the directory, before any offset has all three
  // bytes non-zero; the entry before them always comes out empty, so it is.
  entries[5].data.clear();
  entries.insert(entries.begin() + 6, 2, Entry{"DUMMY", "", true});
  entries.push_back({entries[12].name, ""});  // a name that stands in two slots
  entries.push_back({"LAST.DAT", ""});        // followed by placeholders: always comes out empty
  return entries;
}

std::string make_archive(const std::vector<Entry>& entries) {
  starcz::test::ArchiveBuilder builder;
  for (const Entry& e : entries) {
    if (e.placeholder) {
      builder.placeholder();
    } else {
      builder.entry(e.name, e.data);
    }
  }
  // The leading byte is carried over whatever it holds; byte 24841 is not kept.
  return builder.bytes(0x7A, 0x55);
}

// A small executable with English texts at known places, and their Czech
// translations in code page 1250, the game's own encoding.
struct ExeText {
  std::size_t offset;
  std::string original;
  std::string czech;
};

const std::vector<ExeText> kExeTexts = {
    {0x1000, "Welcome to the town", "V\xEDtejte ve m\xECst\xEC   "},
    {0x1400, "You found a chest  ", "Na\x9Al jsi truhlu    "},
    {0x1800, "The door is locked.",
     "Dve\xF8"
     "e jsou zam\xE8"
     "eny."},
    {0x1C00, "Save game          ", "Ulo\x9Eit hru         "},
    {0x2000, "Load game          ", "Nahr\xE1t hru         "},
};

std::string make_exe(std::mt19937& rng) {
  std::string exe = "MZ" + random_bytes(rng, 64 * 1024 - 2);
  for (const ExeText& t : kExeTexts) exe.replace(t.offset, t.original.size(), t.original);
  return exe;
}

// Each expected text is the game's own, byte for byte: the package lists
// the game's version, and the installer can take every patch out again.
std::string make_patch_list() {
  std::string list;
  for (const ExeText& t : kExeTexts) {
    if (t.czech.size() != t.original.size()) throw std::logic_error("patch texts differ in length");
    list += std::to_string(t.offset + 1) + "\r\n" + t.czech + "\r\n" + t.original + "\r\n";
  }
  return list;
}

std::string utf8_path(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

constexpr const char* kUsage =
    "usage: star-cz-demo OUTDIR\n"
    "       star-cz-demo --help | --version\n"
    "Makes a synthetic game (OUTDIR/game) and a package for it (OUTDIR/package)\n"
    "that lists the game's version (alone/versions.txt); OUTDIR is emptied first.\n";

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::printf("%s", kUsage);
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::printf("%s", starcz::version_line("star-cz-demo").c_str());
    return 0;
  }
  // An option it does not know must not become the folder it empties.
  if (argc == 2 && argv[1][0] == '-') {
    std::fprintf(stderr, "star-cz-demo: unknown option %s\n%s", argv[1], kUsage);
    return 2;
  }
  if (argc != 2) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  const fs::path out = argv[1];
  try {
    std::mt19937 rng(20261222);
    fs::remove_all(out);
    const std::vector<Entry> entries = make_entries(rng, 1100);
    write_file(out / "game/data/star.dat", make_archive(entries));
    write_file(out / "game/star.exe", make_exe(rng));
    write_file(out / "game/sound.bat", "@echo old sound settings\r\n");

    // Translated files: some larger, some smaller than the entries they replace.
    for (int i : {3, 14, 27, 42, 66, 100, 250, 511, 730, 1001}) {
      const std::size_t size = (i % 2 == 0) ? entries[i].data.size() * 2 + 17 : entries[i].data.size() / 3;
      write_file(out / "package/data" / entries[i].name, "CZ:" + random_bytes(rng, size));
    }
    write_file(out / "package/data/DUMMY", "");  // the placeholders need a file when rebuilt
    write_file(out / "package/alone/star.txt", make_patch_list());
    write_file(out / "package/alone/sound.bat", "@echo off\r\nrem nastaveni zvuku\r\n");
    write_file(out / "package/alone/cti_mne.txt", "Cestina pro hru - cti mne.\r\n");
    write_file(out / "package/alone/config.bsp", "BSP 1\r\n");
    write_file(out / "package/alone/svitek.txt", "Preklad svitku.\r\n");
    write_file(out / "package/CTIME.TXT", demo_player_text());
    // The game's version, as package build --game lists it: found by an
    // install into a scratch copy of the game, so written last.
    const starcz::GameVersion version = starcz::tool::fingerprint_version(
        starcz::files::native(), utf8_path(out / "package"), utf8_path(out / "game"), kLabel);
    write_file(out / "package/alone" / starcz::kGameVersionsFile, starcz::format_game_versions({version}));
    std::printf("demo game:    %s\ndemo package: %s\n", (out / "game").string().c_str(),
                (out / "package").string().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "star-cz-demo: %s\n", e.what());
    return 1;
  }
  return 0;
}
