// package check: what an install of a package into a game folder would do,
// worked out without writing anything.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "archive_view.h"
#include "files/files.h"

namespace starcz::tool {

// The files the installer copies from alone/ into the game folder.
inline constexpr const char* kExtraFiles[] = {"sound.bat", "cti_mne.txt", "config.bsp", "svitek.txt"};

// Problems that package build finds too, in the same words, so that a build
// with a game check names each of them once.
std::string missing_file_problem(const std::string& path);  // "alone/svitek.txt is missing from the package"
std::string left_over_problem(const std::string& path);
inline constexpr const char* kEmptyDataProblem =
    "data/ is empty: the install would put no translated file into the archive";

struct DataFile {
  std::string name;
  std::int64_t size = 0;
};

// A shipped file and the slots whose rebuilt entry it becomes.
struct Replacement {
  std::string file;
  std::int64_t size = 0;
  std::vector<int> slots;
  std::size_t placeholder_slots = 0;
  std::int64_t old_length = -1;  // of the first entry slot it replaces; -1 when it replaces only placeholders
};

struct Unmatched {
  std::string file;
  std::string closest;  // empty when the archive has no named slot
  std::size_t distance = 0;
};

// A name the rebuild would not find in the working folder.
struct MissingFile {
  std::string name;
  std::vector<int> slots;
};

struct InstallPlan {
  std::vector<Replacement> replacements;  // in the order of the shipped files
  std::vector<Unmatched> unmatched;
  std::vector<int> bad_slots;  // names that stop the unpacking
  std::vector<MissingFile> missing;
  std::int64_t entry_bytes = 0;      // the rebuilt data region
  std::int64_t last_offset = 0;      // the offset the last slot gets
  int too_large_at = -1;             // first slot whose offset would not fit, or -1
  std::int64_t too_large_total = 0;  // the entry bytes before that slot
  std::int64_t archive_size() const;
};

// The working folder through unpacking and rebuilding, with names resolved
// as the file layer resolves them: exact first, then without regard to ASCII
// case, the first match in byte order.
InstallPlan plan_install(const ArchiveView& view, const std::vector<DataFile>& data_files);

struct PackageCheck {
  std::string report;                 // for the translator, ending in the list of problems
  std::vector<std::string> problems;  // each also in the report
  std::vector<std::string> warnings;  // "warning: ..." lines, not in the report
  bool already_installed = false;     // the game already holds the translation
  int status() const { return problems.empty() ? 0 : 1; }
};

// The whole check; reads only.
PackageCheck check_package(files::FileSystem& fs, const std::string& package_dir,
                           const std::string& game_dir);

// "3", "3, 7", "10-14, 20"
std::string slot_list(const std::vector<int>& slots);

}  // namespace starcz::tool
