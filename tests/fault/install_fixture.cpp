// The reduced demo install of the fault sweep (see install_fixture.h).
#include "fault/install_fixture.h"

#include <unistd.h>

#include <random>

#include "support/test_util.h"
#include "synthetic/archive_fixture.h"
#include "synthetic/random_bytes.h"

namespace starcz::test {

// All random bytes come from one seeded generator, so the order of the draws fixes the contents:
// entries first, then translations, then the executable.
InstallFixture InstallFixture::make() {
  InstallFixture f;
  std::mt19937 rng(101);
  // Under 65793 bytes of data, so no offset has three non-zero bytes and the
  // placeholders stay placeholders; sizes meet the 5000-byte rebuild block.
  const std::size_t sizes[] = {300, 0, 5000, 5001, 12000, 7, 9999, 4000, 1, 2500};
  ArchiveBuilder builder;
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    f.entries.push_back({"E0" + std::to_string(i) + ".DAT", random_bytes(rng, sizes[i])});
  }
  f.entries.push_back({"E03.DAT", ""});  // a name in two slots: extracted once, packed twice
  for (const auto& [name, content] : f.entries) builder.entry(name, content);
  f.archive = builder.bytes(0x7A, 0x55);
  // With the two-byte prefix, E00.DAT grows from 300 to 902 bytes, E02.DAT shrinks from 5000 to
  // 102 and E04.DAT goes from 12000 to 12002.
  f.translated = {{"E00.DAT", "CZ" + random_bytes(rng, 900)},
                  {"E02.DAT", "CZ" + random_bytes(rng, 100)},
                  {"E04.DAT", "CZ" + random_bytes(rng, 12000)},
                  {"DUMMY", ""}};

  f.exe = "MZ" + random_bytes(rng, 16 * 1024 - 2);
  // The executable gets original, while the list gets expected; where the two differ, the patch
  // does not match fully.
  struct Text {
    std::size_t at;
    std::string original, replacement, expected;
  };
  const Text texts[] = {
      {0x400, "Welcome to the town", "Vitejte ve meste   ", "Welcome to the town"},  // matches fully
      {0x800, "The door is locked.", "Dvere jsou zamceny.", "The door is LOCKED."},  // in part
      {0xC00, "Save game          ", "Ulozit hru         ", "Quitting_now_(Y/N)?"},  // nowhere
      {0x3FF0, "Last line here", "Posledni radek", "Last line here"},                // near the end
  };
  for (const Text& t : texts) {
    // Overwrites as many bytes as it inserts, so the size stays 16384; the last text ends at
    // 16382.
    f.exe.replace(t.at, t.original.size(), t.original);
    // The list counts from 1, so offset 0x400 (1024) is written as 1025. Each patch takes three
    // CRLF lines: position, replacement, expected.
    f.patch_list += std::to_string(t.at + 1) + "\r\n" + t.replacement + "\r\n" + t.expected + "\r\n";
  }
  return f;
}

void InstallFixture::write(const fs::path& dir, const std::string& without) const {
  fs::create_directories(dir / "game" / "data");
  fs::create_directories(dir / "pkg" / "data");
  fs::create_directories(dir / "pkg" / "alone");
  write_bytes(dir / "game" / "data" / "star.dat", archive);
  write_bytes(dir / "game" / "star.exe", exe);
  write_bytes(dir / "game" / "sound.bat", "@echo old\r\n");
  for (const auto& [name, content] : translated) {
    // Only the package file is left out; the archive keeps its own entry of that name.
    if (name != without) write_bytes(dir / "pkg" / "data" / name, content);
  }
  write_bytes(dir / "pkg" / "alone" / "star.txt", patch_list);
  for (const char* name : {"sound.bat", "cti_mne.txt", "config.bsp", "svitek.txt"}) {
    // The text differs from the game's own sound.bat above, so a test can tell which of the two it
    // finds.
    write_bytes(dir / "pkg" / "alone" / name, std::string("extra ") + name + "\r\n");
  }
}

fs::path scratch_root() {
  const fs::path shm = "/dev/shm";
  std::error_code ec;
  // With the error code, a missing /dev/shm gives false instead of throwing. The folder must also
  // be writable, or the system's temporary folder is used.
  if (fs::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0) return shm;
  return fs::temp_directory_path();
}

}  // namespace starcz::test
