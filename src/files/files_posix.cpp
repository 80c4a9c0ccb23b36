// Stub until the POSIX backend lands.
#include "files/files.h"

#include <stdexcept>

namespace starcz::files {

File::File(File&& other) noexcept { *this = std::move(other); }
File& File::operator=(File&& other) noexcept {
  std::swap(handle_, other.handle_);
  std::swap(path_, other.path_);
  std::swap(position_, other.position_);
  return *this;
}
File::~File() {}
File File::open(const std::string&) { throw std::logic_error("files: not built yet"); }
File File::create(const std::string&) { throw std::logic_error("files: not built yet"); }
File File::open_text(const std::string&) { throw std::logic_error("files: not built yet"); }
void File::read(void*, std::size_t) {}
void File::write(const void*, std::size_t) {}
std::size_t File::read_some(void*, std::size_t) { return 0; }
std::size_t File::write_some(const void*, std::size_t) { return 0; }
void File::seek(std::int64_t) {}
std::int64_t File::size() { return 0; }
bool File::eof() { return true; }
void File::flush() {}
void File::close() {}
bool File::is_open() const { return false; }
bool file_exists(const std::string&) { return false; }
bool delete_file(const std::string&) { return false; }
bool copy_file(const std::string&, const std::string&) { return false; }
std::vector<std::string> list_plain_files(const std::string&) { return {}; }
void replace_file(const std::string&, const std::string&) {}
std::string program_path() { return "/proc/self/exe"; }
char native_separator() { return '/'; }
PendingFile::PendingFile(const std::string& target) : target_(target) {}
PendingFile::~PendingFile() {}
void PendingFile::commit() {}

}  // namespace starcz::files
