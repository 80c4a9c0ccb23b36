// Shared helpers of the translator's tool.
#include "tool_util.h"

#include <algorithm>
#include <cstdio>

#include "commands.h"
#include "files/path_pieces.h"
#include "text/ascii.h"

namespace starcz::tool {

// Gathers helpers for reading a file, showing names safely, comparing names and printing results.
// Text is built in memory as strings; only write_out touches a stream, and Printed hands its two
// buffers to it. Tables go through TableWriter, which holds rows until the column widths are known
// and then emits finished lines, so finish must follow the last row. format_table wraps that order
// for rows already in memory.
std::vector<std::uint8_t> read_whole_file(files::FileSystem& fs, const std::string& path) {
  files::File file = fs.open_text(path);
  const std::int64_t size = file.size();
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!bytes.empty()) file.read(bytes.data(), bytes.size());
  file.close();
  return bytes;
}

std::string as_folder(files::FileSystem& fs, const std::string& dir) {
  return files::with_trailing_separator(dir, fs.separator());
}

std::string printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 32 && c < 127) {
      out.push_back(static_cast<char>(c));
    } else {
      // Four characters and the terminating zero fit; byte 0xE1 comes out as \xE1.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string json_string(const std::string& bytes) {
  std::string out = "\"";
  // Taken as unsigned char, so that a byte above 127 keeps its value 128..255 instead of turning
  // negative in the comparisons and the hex output.
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c >= 32 && c < 127) {
      out.push_back(static_cast<char>(c));
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04X", c);
      out += esc;
    }
  }
  return out + "\"";
}

// Keeps one row of the distance table instead of all of it: after round i, row[j] is the distance
// between the first i letters of a and the first j of b. "DAT" against "data" ends with the row 3
// 2 1 0 1, so the result is 1.
std::size_t edit_distance_ci(const std::string& a_in, const std::string& b_in) {
  const std::string a = ascii_lower(a_in);
  const std::string b = ascii_lower(b_in);
  std::vector<std::size_t> row(b.size() + 1);
  // Against an empty a, each prefix of b costs its own length in insertions.
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten: the next column needs it as its diagonal, the previous
      // round's value one column to the left.
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

TableWriter::TableWriter(std::vector<bool> right, std::function<void(const std::string&)> emit,
                         std::size_t measured_rows)
    : right_(std::move(right)), emit_(std::move(emit)), measured_rows_(measured_rows) {}

TableWriter::~TableWriter() = default;

// Until the widths are fixed, a row only widens them and waits; the row that reaches
// measured_rows_ releases all held ones, and later rows go straight out.
void TableWriter::row(std::vector<std::string> cells) {
  if (!measured_) {
    if (width_.size() < cells.size()) width_.resize(cells.size(), 0);
    for (std::size_t c = 0; c < cells.size(); ++c) width_[c] = std::max(width_[c], cells[c].size());
    held_.push_back(std::move(cells));
    if (held_.size() >= measured_rows_) finish();
    return;
  }
  emit_(line_of(cells));
}

// Calling it again emits nothing, because held_ is then empty.
void TableWriter::finish() {
  measured_ = true;
  std::string lines;
  for (const auto& cells : held_) lines += line_of(cells);
  held_.clear();
  if (!lines.empty()) emit_(lines);
}

std::string TableWriter::line_of(const std::vector<std::string>& cells) const {
  std::string line;
  for (std::size_t c = 0; c < cells.size(); ++c) {
    const bool last = c + 1 == cells.size();
    const std::size_t width = c < width_.size() ? width_[c] : 0;
    // The comparison keeps the unsigned subtraction from wrapping when a late cell is wider than
    // its column.
    const std::string pad(width > cells[c].size() ? width - cells[c].size() : 0, ' ');
    const bool to_right = c < right_.size() && right_[c];
    if (c > 0) line += "  ";
    line += to_right ? pad + cells[c] : (last ? cells[c] : cells[c] + pad);
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + "\n";
}

std::string format_table(const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& right) {
  std::string out;
  // The limit is one more than the rows there are, so row never releases them early and every row
  // counts towards the widths.
  TableWriter table(
      right, [&](const std::string& lines) { out += lines; }, rows.size() + 1);
  for (const auto& row : rows) table.row(row);
  table.finish();
  return out;
}

// A buffer without a stream keeps its text; one with a stream is cleared only after the write
// succeeded.
void Printed::pass() {
  if (out_stream != nullptr) {
    write_out(out_stream, out);
    out.clear();
  }
  if (err_stream != nullptr) {
    write_out(err_stream, err);
    err.clear();
  }
}

void write_out(std::FILE* stream, const std::string& bytes) {
  // The flush brings out errors that buffering would otherwise hide until later.
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() || std::fflush(stream) != 0) {
    throw ToolError("cannot write the output");
  }
}

}  // namespace starcz::tool
