// The portable half of the seam: File's full forms and bookkeeping, the
// sorted listings and the pending file, the same over every FileSystem.
#include <algorithm>
#include <memory>
#include <utility>

#include "files/files.h"

namespace starcz::files {

namespace {

// Every backend's handle failure leaves here naming its file: the player is
// told which one, whatever layer failed.
template <typename Operation>
auto naming(const std::string& path, Operation operation) {
  try {
    return operation();
  } catch (EInOutError& e) {
    e.set_path_if_unknown(path);
    throw;
  }
}

}  // namespace

void File::read(void* buffer, std::size_t count) {
  if (read_some(buffer, count) != count) throw EInOutError(kReadBeyondEnd, path_);
}

void File::write(const void* buffer, std::size_t count) {
  if (write_some(buffer, count) != count) throw EInOutError(kDiskFull, path_);
}

std::size_t File::read_some(void* buffer, std::size_t count) {
  const std::size_t done = naming(path_, [&] { return handle_->read_some(buffer, count); });
  position_ += static_cast<std::int64_t>(done);
  return done;
}

std::size_t File::write_some(const void* buffer, std::size_t count) {
  const std::size_t done = naming(path_, [&] { return handle_->write_some(buffer, count); });
  position_ += static_cast<std::int64_t>(done);
  return done;
}

std::size_t File::copy_some_from(File& from, std::int64_t offset, std::size_t count) {
  const std::size_t done = handle_->copy_from(*from.handle_, offset, count);
  position_ += static_cast<std::int64_t>(done);
  return done;
}

void File::seek(std::int64_t position) {
  position_ = naming(path_, [&] { return handle_->seek(position); });
}

std::int64_t File::size() {
  return naming(path_, [&] { return handle_->size(); });
}

bool File::eof() {
  return position_ >= size();
}

void File::flush() {
  naming(path_, [&] { handle_->flush(); });
}

void File::start_writeback() {
  handle_->start_writeback();
}

void File::read_ahead() {
  handle_->read_ahead();
}

void File::close() {
  if (!handle_) return;
  // Gone whatever close() says: a failed close must not be retried by the destructor.
  const std::unique_ptr<FileHandle> closing = std::move(handle_);
  naming(path_, [&] { closing->close(); });
}

std::optional<std::int64_t> FileSystem::file_size(const std::string& path) {
  if (!file_exists(path)) return std::nullopt;
  return identity(path).size;
}

std::vector<std::string> FileSystem::list_plain_files(const std::string& folder) {
  std::vector<std::string> names = plain_file_names(folder);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> FileSystem::list_linked_files(const std::string& folder) {
  std::vector<std::string> names = linked_file_names(folder);
  std::sort(names.begin(), names.end());
  return names;
}

PendingFile::PendingFile(FileSystem& fs, const std::string& target)
    : fs_(fs), target_(fs.follow_links(target)) {
  // A temporary file left by an earlier failed run is simply emptied.
  file_ = fs_.create_held(target_ + kTempSuffix);
  file_.start_writeback();  // the commit flushes it: start early
  temp_path_ = file_.path();
}

PendingFile::~PendingFile() {
  if (committed_) return;
  // Deleted while still held, so no other writer can take it over in between.
  fs_.delete_file(temp_path_);
}

void PendingFile::commit() {
  file_.flush();
  // Replaced while still held: closed first, another writer could empty it
  // between the close and the replace.
  fs_.replace_file(temp_path_, target_);
  committed_ = true;
  file_.close();
}

}  // namespace starcz::files
