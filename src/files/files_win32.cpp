// The file layer on Win32: wide-character calls, error codes straight from
// GetLastError, which already are the codes of the error table.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "files/fault.h"
#include "files/files.h"
#include "files/wide_win32.h"

namespace starcz::files {
namespace {

// Larger transfers go in pieces: ReadFile and WriteFile count in DWORDs.
constexpr std::size_t kChunk = std::size_t{1} << 30;

std::wstring wide_path(const std::string& path) {
  std::wstring wide = to_wide(path);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  return wide;
}

[[noreturn]] void fail(DWORD code) {
  throw EInOutError(static_cast<int>(code));
}
[[noreturn]] void fail_last() {
  fail(GetLastError());
}

HANDLE as_handle(std::intptr_t h) {
  return reinterpret_cast<HANDLE>(h);
}
std::intptr_t as_int(HANDLE h) {
  return reinterpret_cast<std::intptr_t>(h);
}

std::intptr_t open_handle(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
  fault::check();
  HANDLE h = CreateFileW(wide_path(path).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) fail_last();
  return as_int(h);
}

bool is_disk_full(DWORD code) {
  return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL;
}

}  // namespace

File::File(File&& other) noexcept {
  *this = std::move(other);
}

File& File::operator=(File&& other) noexcept {
  std::swap(handle_, other.handle_);
  std::swap(path_, other.path_);
  std::swap(position_, other.position_);
  std::swap(unsent_, other.unsent_);  // Windows writes back on its own; kept for moves only
  return *this;
}

File::~File() {
  close_quietly();
}

File File::open(const std::string& path) {
  return File(
      open_handle(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING),
      path);
}

File File::create(const std::string& path) {
  return File(
      open_handle(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS),
      path);
}

File File::open_text(const std::string& path) {
  return File(open_handle(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), path);
}

std::size_t File::read_some(void* buffer, std::size_t count) {
  fault::check();
  auto* at = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    DWORD got = 0;
    const auto want = static_cast<DWORD>(std::min(count - done, kChunk));
    if (!ReadFile(as_handle(handle_), at + done, want, &got, nullptr)) fail_last();
    done += got;
    position_ += got;
    if (got == 0) break;  // end of file
  }
  return done;
}

void File::read(void* buffer, std::size_t count) {
  if (read_some(buffer, count) < count) fail(kReadBeyondEnd);
}

std::size_t File::write_some(const void* buffer, std::size_t count) {
  fault::check();
  const auto* at = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    DWORD put = 0;
    const auto want = static_cast<DWORD>(std::min(count - done, kChunk));
    const BOOL ok = WriteFile(as_handle(handle_), at + done, want, &put, nullptr);
    const DWORD code = ok ? 0 : GetLastError();
    done += put;
    position_ += put;
    if (!ok && !is_disk_full(code)) fail(code);
    if (!ok || put == 0) break;  // the disk is full: a short write
  }
  return done;
}

void File::write(const void* buffer, std::size_t count) {
  if (write_some(buffer, count) < count) fail(kDiskFull);
}

void File::seek(std::int64_t position) {
  fault::check();
  LARGE_INTEGER to;
  to.QuadPart = position;
  if (!SetFilePointerEx(as_handle(handle_), to, nullptr, FILE_BEGIN)) {
    // Windows says ERROR_NEGATIVE_SEEK; some emulations say "invalid parameter".
    fail(position < 0 ? ERROR_NEGATIVE_SEEK : GetLastError());
  }
  position_ = position;
}

std::int64_t File::size() {
  fault::check();
  LARGE_INTEGER size;
  if (!GetFileSizeEx(as_handle(handle_), &size)) fail_last();
  return size.QuadPart;
}

bool File::eof() {
  fault::check();
  LARGE_INTEGER size;
  if (!GetFileSizeEx(as_handle(handle_), &size)) fail_last();
  return position_ >= size.QuadPart;
}

void File::flush() {
  fault::check();
  if (!FlushFileBuffers(as_handle(handle_))) fail_last();
}

void File::close() {
  fault::check();
  if (!is_open()) return;
  HANDLE h = as_handle(handle_);
  handle_ = -1;
  if (!CloseHandle(h)) fail_last();
}

void File::close_quietly() noexcept {
  if (!is_open()) return;
  CloseHandle(as_handle(handle_));
  handle_ = -1;
}

bool File::is_open() const {
  return handle_ != as_int(INVALID_HANDLE_VALUE);
}

bool file_exists(const std::string& path) {
  if (fault::next_operation() != 0) return false;
  const DWORD attributes = GetFileAttributesW(wide_path(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool delete_file(const std::string& path) {
  if (fault::next_operation() != 0) return false;
  return DeleteFileW(wide_path(path).c_str()) != 0;
}

bool copy_file(const std::string& from, const std::string& to) {
  if (fault::next_operation() != 0) return false;
  return CopyFileW(wide_path(from).c_str(), wide_path(to).c_str(), FALSE) != 0;
}

std::vector<std::string> list_plain_files(const std::string& folder) {
  fault::check();
  std::wstring pattern = wide_path(folder);
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L':') pattern += L'\\';
  pattern += L'*';

  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) return names;  // a folder with no entries at all
    fail(code);
  }
  constexpr DWORD kNotPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  DWORD code = ERROR_SUCCESS;
  while (code == ERROR_SUCCESS) {
    if ((found.dwFileAttributes & kNotPlain) == 0) names.push_back(from_wide(found.cFileName));
    if (!FindNextFileW(search, &found)) code = GetLastError();
  }
  FindClose(search);
  if (code != ERROR_NO_MORE_FILES) fail(code);
  std::sort(names.begin(), names.end());  // byte order of the UTF-8 names
  return names;
}

void replace_file(const std::string& from, const std::string& to) {
  fault::check();
  // Windows refuses to move over a read-only file; Wine would not, so ask first.
  const std::wstring target = wide_path(to);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    fail(ERROR_ACCESS_DENIED);
  }
  if (!MoveFileExW(wide_path(from).c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    fail_last();
  }
}

std::string program_path() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) fail_last();
    if (length < buffer.size()) {
      buffer.resize(length);
      return from_wide(buffer);
    }
    buffer.resize(buffer.size() * 2);  // cut off: try a larger buffer
  }
}

char native_separator() {
  return '\\';
}

}  // namespace starcz::files
