// A reduced demo install for the fault sweep: a full 1242-slot directory with
// a few real entries (the rest placeholders), three translated files, a small
// executable with a short patch list, and the four extra files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace starcz::test {

namespace fs = std::filesystem;

struct InstallFixture {
  std::string archive;                                          // the game's data/star.dat
  std::string exe;                                              // the game's star.exe
  std::vector<std::pair<std::string, std::string>> entries;     // the archive's, in slot order
  std::vector<std::pair<std::string, std::string>> translated;  // package data/ files
  std::string patch_list;

  static InstallFixture make();
  // Writes game/ and pkg/ under dir; `without` leaves that translated file out.
  void write(const fs::path& dir, const std::string& without = {}) const;
};

// A fast scratch folder for many small runs: /dev/shm when it is usable.
fs::path scratch_root();

}  // namespace starcz::test
