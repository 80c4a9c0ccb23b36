// The working folder as a run holds it: what the unpacking would have written
// into the package's data folder stays in memory (each entry as its range of
// the old archive, the saved header as AA.tmp and star.cze), over the files
// really there (the shipped translations), which are only listed and read.
// So nothing of the game is ever written into the package.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "files/files.h"

namespace starcz {

class WorkingFolder {
 public:
  // Bytes of the old archive: from `start` on, `length` of them (zeros
  // past its end).
  struct Range {
    std::int64_t start = 0;
    std::int64_t length = 0;
  };

  // dataDir ends in a separator; `keep_open_at_most`: shipped files kept open.
  explicit WorkingFolder(std::string dataDir, std::size_t keep_open_at_most = kept_open_limit())
      : dir_(std::move(dataDir)), kept_limit_(keep_open_at_most) {}

  const std::string& path() const { return dir_; }

  // The unpacking's side: the header as star.cze holds it (its byte 0 is
  // AA.tmp's), and an entry of a name (matched without regard to ASCII case).
  void save_header(std::vector<std::uint8_t> header) { header_ = std::move(header); }
  void add_entry(const std::string& name, Range range);
  bool holds_entry(const std::string& name) const { return find(name) != nullptr; }

  // The rebuild's side: the saved header, when the unpacking saved one, and
  // the entry a name stands for; nullptr where the folder's own file counts.
  const std::vector<std::uint8_t>* header() const { return header_ ? &*header_ : nullptr; }
  const Range* find(const std::string& name) const;

  // Every entry held, by its folded name: its name as its slot gives it,
  // and its range (for the tool and the tests).
  struct Entry {
    std::string name;
    Range range;
  };
  const std::unordered_map<std::string, Entry>& entries() const { return entries_; }

  // A shipped file the unpacking opened, kept open for the rebuild (which so
  // need not open it again): up to half the files the system lets the
  // process hold (macOS allows 256 by default, Linux 1024), at most 2048.
  static std::size_t kept_open_limit();
  std::size_t keep_limit() const { return kept_limit_; }
  // Keeps it with its size, or closes it (a failure to close is thrown)
  // where enough are kept.
  void keep_open(const std::string& name, files::File file, std::int64_t size);
  struct Kept {
    files::File file;
    std::int64_t size = 0;  // when it was opened
  };
  Kept* kept_open(const std::string& name);
  // Closes the files kept open, quietly: they were only read.
  void close_kept();

  // Forgets everything held, closing what it kept open (the emptying).
  void clear();

 private:
  std::string dir_;
  std::optional<std::vector<std::uint8_t>> header_;
  std::unordered_map<std::string, Entry> entries_;
  std::unordered_map<std::string, Kept> kept_;  // by the folded name
  std::size_t kept_limit_;
};

}  // namespace starcz
