// The tool's commands as main calls them. Each returns the exit status:
// 0 fine, 1 problems found or the operation failed; failures of the file
// layer leave as exceptions and main reports them. What a command prints is
// collected in Printed, so that it can run on any file system.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "files/files.h"
#include "files/host.h"

namespace starcz::tool {

struct Printed {
  std::string out;  // for stdout
  std::string err;  // for stderr: warnings and notes
  // Set by main: what is collected goes there at each pass(), so that the
  // report of a long patch list never sits whole in memory. Unset (tests),
  // everything stays collected.
  std::FILE* out_stream = nullptr;
  std::FILE* err_stream = nullptr;
  void pass();
};

// What package check and package build do with warnings.
struct CheckOptions {
  bool strict = false;  // warnings count as problems
  // Which version of alone/versions.txt the game is. package build writes
  // that list afresh and leaves the content's own out of its check.
  bool game_versions = true;
};

// A game folder given to package build, and the label of its version in
// alone/versions.txt (empty: the folder's own name).
struct GameToList {
  std::string dir;
  std::string label;
};

// output empty: the list goes to out. An output file already there is kept
// and refused (status 1) unless force.
int run_patch_make(files::FileSystem& fs, const std::string& original, const std::string& translated,
                   const std::string& output, Printed& printed, bool force = false);
int run_patch_check(files::FileSystem& fs, const std::string& list, const std::string& exe, Printed& printed);
int run_archive_list(files::FileSystem& fs, const std::string& archive, bool json, Printed& printed);
int run_archive_extract(files::FileSystem& fs, const std::string& archive, const std::string& dir,
                        Printed& printed);
int run_package_check(files::FileSystem& fs, const std::string& package_dir, const std::string& game_dir,
                      Printed& printed, const CheckOptions& options = {});
// No games: only the checks that need no game, and no alone/versions.txt.
int run_package_build(files::FileSystem& fs, files::Host& host, const std::string& content_dir,
                      const std::string& out_dir, const std::vector<GameToList>& games, Printed& printed,
                      const CheckOptions& options = {});

// Writes bytes as they are (no line-end translation on any system).
void write_out(std::FILE* stream, const std::string& bytes);

}  // namespace starcz::tool
