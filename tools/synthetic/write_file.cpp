/*
 * Makes the parent folders, then replaces the file's content with the bytes unchanged; the check
 * after the write also catches a failed open.
 */
#include "synthetic/write_file.h"

#include <fstream>
#include <stdexcept>

namespace starcz::test {

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace starcz::test
