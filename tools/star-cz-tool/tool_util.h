// Small pieces the tool's commands share: whole-file reads through the file
// layer, paths, printable names, JSON strings, aligned tables.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/files.h"
#include "text/ascii.h"

namespace starcz::tool {

// A failure that the tool reports as it stands and that ends with status 1.
class ToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Opened for reading only, so that a read-only game folder can be checked.
std::vector<std::uint8_t> read_whole_file(files::FileSystem& fs, const std::string& path);

// dir with one separator at its end (a "/" or "\" already there is kept).
std::string as_folder(files::FileSystem& fs, const std::string& dir);

// A name's bytes for a terminal: bytes outside 32..126 as \xNN.
std::string printable(const std::string& bytes);
// A JSON string literal; each byte is one code point U+0000..U+00FF, so no
// byte of a name is lost.
std::string json_string(const std::string& bytes);

using text::ascii_lower;
// Edit distance, ASCII letters compared without regard to case.
std::size_t edit_distance_ci(const std::string& a, const std::string& b);

// Rows of cells as aligned columns, two blanks apart, handed on as they come:
// the first measured_rows rows set the widths (a wider cell later shifts
// only its own row), so that a long table needs no memory for its rows.
class TableWriter {
 public:
  TableWriter(std::vector<bool> right, std::function<void(const std::string&)> emit,
              std::size_t measured_rows = 4096);
  ~TableWriter();
  TableWriter(const TableWriter&) = delete;
  TableWriter& operator=(const TableWriter&) = delete;
  void row(std::vector<std::string> cells);
  // Hands on the rows still held; call it after the last row.
  void finish();

 private:
  std::string line_of(const std::vector<std::string>& cells) const;
  std::vector<bool> right_;
  std::function<void(const std::string&)> emit_;
  std::size_t measured_rows_;
  bool measured_ = false;
  std::vector<std::size_t> width_;
  std::vector<std::vector<std::string>> held_;
};

// Rows of cells as aligned columns, two blanks apart; the columns whose flag
// is set are aligned to the right. The last column is never padded.
std::string format_table(const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& right);

}  // namespace starcz::tool

#include "files/errors.h"

namespace starcz::tool {

// Runs f; a file-layer failure comes out as a ToolError naming the path.
template <typename F>
auto about(const std::string& path, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const EInOutError& e) {
    throw ToolError(path + ": " + e.what());
  }
}

}  // namespace starcz::tool
