// The fault-injecting wrapper (see fault.h).
#include "test_layers/fault.h"

#include <memory>
#include <utility>

namespace starcz::files {

// All counted operations, of the file system and of its open handles, pass through here and share
// one count. The watcher is asked first and its non-zero code wins over the armed one. After
// arm(3, code) the first two calls return 0, the third code, and the fourth 0 again unless
// from_then_on is set.
int FaultyFileSystem::next(char kind) {
  ++seen_;
  if (kinds_ != nullptr) kinds_->push_back(kind);
  if (watcher_) {
    if (const int code = watcher_(seen_, kind); code != 0) return code;
  }
  const bool chosen = fail_at_ > 0 && (seen_ == fail_at_ || (from_then_on_ && seen_ > fail_at_));
  return chosen ? code_ : 0;
}

// Operations are numbered from this call on, since the count restarts. The trace string and the
// watcher stay as they were.
void FaultyFileSystem::arm(long at, int code, bool from_then_on) {
  fail_at_ = at;
  code_ = code;
  from_then_on_ = from_then_on;
  seen_ = 0;
}

// Over the inner file; File's full forms and eof reach it through these, so
// each of them counts once.
class FaultyHandle final : public FileHandle {
 public:
  // Takes over the opened inner file but only refers to the file system, which must outlive the
  // handle. Nothing is counted here: the opening was counted before wrap().
  FaultyHandle(FaultyFileSystem& fs, File&& inner) : fs_(fs), inner_(std::move(inner)) {}

  std::size_t read_some(void* buffer, std::size_t count) override {
    // The check comes before the inner call, here and below, so a chosen operation leaves the
    // inner file and its position untouched.
    fs_.check();
    return inner_.read_some(buffer, count);
  }
  std::size_t read_at(void* buffer, std::size_t count, std::int64_t offset) override {
    fs_.check();
    return inner_.read_some_at(buffer, count, offset);
  }
  std::size_t write_some(const void* buffer, std::size_t count) override {
    fs_.check();
    return inner_.write_some(buffer, count);
  }
  std::int64_t seek(std::int64_t position) override {
    fs_.check();
    inner_.seek(position);
    return inner_.position();
  }
  std::int64_t size() override {
    fs_.check();
    return inner_.size();
  }
  void flush() override {
    fs_.check();
    inner_.flush();
  }
  void start_writeback() override { inner_.start_writeback(); }
  void read_ahead() override { inner_.read_ahead(); }
  void close() override {
    fs_.check();
    inner_.close();
  }

 private:
  FaultyFileSystem& fs_;
  File inner_;
};

File FaultyFileSystem::wrap(File inner) {
  // The path is copied before inner is moved into the handle.
  std::string path = inner.path();
  return File(std::make_unique<FaultyHandle>(*this, std::move(inner)), std::move(path));
}

File FaultyFileSystem::open(const std::string& path) {
  check();
  return wrap(inner_.open(path));
}

File FaultyFileSystem::create(const std::string& path) {
  // A chosen failure throws before the inner create, so an existing file keeps its content.
  check();
  return wrap(inner_.create(path));
}

File FaultyFileSystem::open_text(const std::string& path) {
  check();
  return wrap(inner_.open_text(path));
}

bool FaultyFileSystem::file_exists(const std::string& path) {
  // A chosen yes/no operation answers false without reaching the inner file system; the code
  // itself is dropped, as there is no exception to carry it.
  return next('q') == 0 && inner_.file_exists(path);
}

bool FaultyFileSystem::delete_file(const std::string& path) {
  return next('q') == 0 && inner_.delete_file(path);
}

bool FaultyFileSystem::copy_file(const std::string& from, const std::string& to) {
  return next('q') == 0 && inner_.copy_file(from, to);
}

void FaultyFileSystem::replace_file(const std::string& from, const std::string& to) {
  check();
  inner_.replace_file(from, to);
}

bool FaultyFileSystem::rename_new(const std::string& from, const std::string& to) {
  // Two outcomes stay apart here: a chosen failure throws, while false comes from the inner file
  // system alone.
  check();
  return inner_.rename_new(from, to);
}

FileIdentity FaultyFileSystem::identity(const std::string& path) {
  check();
  return inner_.identity(path);
}

File FaultyFileSystem::create_held(const std::string& path) {
  check();
  return wrap(inner_.create_held(path));
}

std::unique_ptr<Hold> FaultyFileSystem::hold(const std::string& path) {
  check();
  return inner_.hold(path);
}

std::vector<std::string> FaultyFileSystem::plain_file_names(const std::string& folder) {
  check();
  return inner_.list_plain_files(folder);
}

}  // namespace starcz::files
