// What an install keeps of the game it changes, so that the original comes
// back byte for byte: the old archive under a hidden name beside star.dat,
// and one record of the extra files as they were (their bytes, or that
// there was none). star.exe needs nothing kept: its original bytes at the
// patched places are the patch list's expected texts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files/files.h"
#include "game/fingerprint.h"

namespace starcz {

// In the game's data folder, beside star.dat: the same file system, so
// that it can replace star.dat in one step.
inline constexpr const char* kKeptArchiveName = ".star-cz-original-star.dat";
// In the game folder.
inline constexpr const char* kKeptRecordName = ".star-cz-original.txt";

// An extra file as it was before the first install: its bytes, or none.
struct KeptExtra {
  std::string name;
  std::optional<std::string> bytes;
  friend bool operator==(const KeptExtra&, const KeptExtra&) = default;
};

std::string format_kept_record(const std::vector<KeptExtra>& extras);
// nullopt for a record that does not read as one (cut short, changed by hand).
std::optional<std::vector<KeptExtra>> parse_kept_record(const std::string& bytes);

// The record in the game folder, nullopt when there is none or it does not read.
std::optional<std::vector<KeptExtra>> read_kept_record(files::FileSystem& fs, const std::string& gameDir);

// Keeps the old archive, read through the run's handle, unless the kept one
// is that archive already (a stale one of another game is replaced).
// Written whole under a temporary name, flushed, then named.
void keep_archive(files::FileSystem& fs, files::File& archive, const std::string& keptPath,
                  const Fingerprint& original);

// Records the extra files as they are now, unless a record is there: the
// first install's record tells what the game had before any install.
void keep_extras(files::FileSystem& fs, const std::string& gameDir, const std::vector<std::string>& names);

// Bytes the keeping will write: the archive copy when `archive` is set, and
// the record when none is there.
std::int64_t bytes_to_keep(files::FileSystem& fs, const std::string& gameDir,
                           const std::vector<std::string>& extras, std::optional<std::int64_t> archive);

// The file opened read-only and shared; nullopt only where it is not there
// (any other failure is the layer's EInOutError).
std::optional<files::File> open_if_there(files::FileSystem& fs, const std::string& path);
// The whole file from its start, through the handle.
std::string read_whole(files::File& file);

// The whole file; nullopt only where it is not there (any other failure
// is the layer's EInOutError: an existence test that fails must not pass
// for "there was none").
std::optional<std::string> read_if_there(files::FileSystem& fs, const std::string& path);

// Writes bytes as the file at path in one step that survives a crash.
void write_whole(files::FileSystem& fs, const std::string& path, const std::string& bytes);

}  // namespace starcz
