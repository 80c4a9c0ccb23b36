// The fault-injecting wrapper (see fault.h).
#include "test_layers/fault.h"

#include <memory>
#include <utility>

namespace starcz::files {

int FaultyFileSystem::next(char kind) {
  ++seen_;
  if (kinds_ != nullptr) kinds_->push_back(kind);
  if (watcher_) {
    if (const int code = watcher_(seen_, kind); code != 0) return code;
  }
  const bool chosen = fail_at_ > 0 && (seen_ == fail_at_ || (from_then_on_ && seen_ > fail_at_));
  return chosen ? code_ : 0;
}

void FaultyFileSystem::arm(long at, int code, bool from_then_on) {
  fail_at_ = at;
  code_ = code;
  from_then_on_ = from_then_on;
  seen_ = 0;
}

// Over the inner file, held here or by a new file; File's full forms and
// eof reach it through these, so each of them counts once.
class FaultyHandle final : public FileHandle {
 public:
  FaultyHandle(FaultyFileSystem& fs, File&& inner) : fs_(fs), held_(std::move(inner)), inner_(held_) {}
  FaultyHandle(FaultyFileSystem& fs, File& inner) : fs_(fs), inner_(inner) {}

  std::size_t read_some(void* buffer, std::size_t count) override {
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
  File held_;
  File& inner_;
};

// Over the inner new file, which publishes itself; dropped, it goes quietly.
class FaultyNewFile final : public NewFile {
 public:
  FaultyNewFile(FaultyFileSystem& fs, std::unique_ptr<NewFile> inner)
      : fs_(fs),
        inner_(std::move(inner)),
        file_(std::make_unique<FaultyHandle>(fs, inner_->file()), inner_->file().path()) {}

  File& file() override { return file_; }

  std::optional<FileIdentity> publish(const std::string& path,
                                      const std::function<void(const FileIdentity&)>& named_as) override {
    fs_.check();
    return inner_->publish(path, named_as);
  }

 private:
  FaultyFileSystem& fs_;
  std::unique_ptr<NewFile> inner_;
  File file_;  // over inner_'s, gone before it
};

File FaultyFileSystem::wrap(File inner) {
  std::string path = inner.path();
  return File(std::make_unique<FaultyHandle>(*this, std::move(inner)), std::move(path));
}

File FaultyFileSystem::open(const std::string& path) {
  check();
  return wrap(inner_.open(path));
}

File FaultyFileSystem::create(const std::string& path) {
  check();
  return wrap(inner_.create(path));
}

File FaultyFileSystem::open_text(const std::string& path) {
  check();
  return wrap(inner_.open_text(path));
}

bool FaultyFileSystem::file_exists(const std::string& path) {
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
  check();
  return inner_.rename_new(from, to);
}

// Chosen in the files' order, whatever order the inner system deletes them in.
void FaultyFileSystem::delete_all(const std::vector<std::string>& paths) {
  std::vector<std::string> passed;
  for (const std::string& path : paths) {
    if (next('q') == 0) passed.push_back(path);
  }
  inner_.delete_all(passed);
}

std::unique_ptr<NewFile> FaultyFileSystem::create_unnamed(const std::string& scratch) {
  check();
  return std::make_unique<FaultyNewFile>(*this, inner_.create_unnamed(scratch));
}

bool FaultyFileSystem::delete_if_unchanged(const std::string& path, const FileIdentity& id) {
  return next('q') == 0 && inner_.delete_if_unchanged(path, id);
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
