// The system's file services on Win32: wide-character calls, error codes
// straight from GetLastError, which already are the codes of the error table.
#include "files/files_win32.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "files/files.h"
#include "files/interrupt.h"
#include "files/path_pieces.h"
#include "files/retry_win32.h"
#include "files/wide_win32.h"
#include "text/ascii.h"

namespace starcz::files {
namespace {

// Larger transfers go in pieces: ReadFile and WriteFile count in DWORDs.
constexpr std::size_t kChunk = std::size_t{1} << 30;

[[noreturn]] void fail(DWORD code, const std::string& path = {}) {
  throw EInOutError(static_cast<int>(code), path);
}
[[noreturn]] void fail_last(const std::string& path = {}) {
  fail(GetLastError(), path);
}

bool is_disk_full(DWORD code) {
  return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL;
}

DWORD code_of(BOOL ok) {
  return ok ? ERROR_SUCCESS : GetLastError();
}

// Windows 10 1607's class; mingw-w64 hides its name behind a version test that never passes.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// Answers of a system that has no POSIX rename (before Windows 10 1607, FAT, shares, Wine).
bool is_unsupported(DWORD code) {
  return code == ERROR_INVALID_PARAMETER || code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION ||
         code == ERROR_INVALID_LEVEL;
}

// A FILE_RENAME_INFO naming `to`, with `flags` for FileRenameInfoEx.
std::vector<std::byte> rename_info(const std::wstring& to, DWORD flags) {
  const std::size_t name_bytes = to.size() * sizeof(wchar_t);
  std::vector<std::byte> buffer(offsetof(FILE_RENAME_INFO, FileName) + name_bytes + sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->Flags = flags;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name_bytes);
  std::copy(to.begin(), to.end(), info->FileName);
  return buffer;
}

// Moves `from` over `to` by the handle, which works even while another
// program holds `to` open with delete sharing.
DWORD posix_rename(const std::wstring& from, const std::wstring& to) {
  HANDLE h =
      CreateFileW(from.c_str(), DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError();
  std::vector<std::byte> info =
      rename_info(to, FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS);
  const DWORD code =
      code_of(SetFileInformationByHandle(h, kFileRenameInfoEx, info.data(), static_cast<DWORD>(info.size())));
  CloseHandle(h);
  return code;
}

FileIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& info) {
  FileIdentity id;
  id.size =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  id.modified =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                info.ftLastWriteTime.dwLowDateTime);
  id.id = ((static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow) ^
          (static_cast<std::uint64_t>(info.dwVolumeSerialNumber) << 32);
  return id;
}

// The identity of an open file. GetFileInformationByHandle asks the volume
// for its serial every time (under Wine a round trip through the mount
// manager); the serial is the same for every file of a folder, so it is
// asked for the first file of a folder only, and the rest comes from the
// handle's basic, standard and internal information.
class Identities {
 public:
  FileIdentity of(HANDLE h, const std::wstring& path) {
    const std::wstring folder = path.substr(0, path.find_last_of(L"\\/") + 1);
    DWORD serial = 0;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (known_ && folder == folder_) serial = serial_;
    }
    FileIdentity id;
    if (serial != 0 && from_handle(h, serial, id)) return id;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info)) fail_last();
    const std::lock_guard<std::mutex> lock(mutex_);
    folder_ = folder;
    serial_ = info.dwVolumeSerialNumber;
    known_ = serial_ != 0;
    return identity_of(info);
  }

 private:
  using Query = LONG(WINAPI*)(HANDLE, IO_STATUS_BLOCK*, void*, ULONG, FILE_INFORMATION_CLASS);

  // False where the system cannot answer so; then the full call does.
  static bool from_handle(HANDLE h, DWORD serial, FileIdentity& id) {
    static const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
    if (query == nullptr) return false;
    IO_STATUS_BLOCK status;
    FILE_BASIC_INFORMATION basic;
    FILE_STANDARD_INFORMATION standard;
    FILE_INTERNAL_INFORMATION internal;
    if (query(h, &status, &basic, sizeof basic, FileBasicInformation) < 0 ||
        query(h, &status, &standard, sizeof standard, FileStandardInformation) < 0 ||
        query(h, &status, &internal, sizeof internal, FileInternalInformation) < 0) {
      return false;
    }
    id.size = standard.EndOfFile.QuadPart;
    id.modified = basic.LastWriteTime.QuadPart;
    id.id = static_cast<std::uint64_t>(internal.IndexNumber.QuadPart) ^
            (static_cast<std::uint64_t>(serial) << 32);
    return true;
  }

  std::mutex mutex_;  // identities may be asked for on several threads
  std::wstring folder_;
  DWORD serial_ = 0;
  bool known_ = false;
};

DWORD replace_once(const std::wstring& from, const std::wstring& to) {
  const DWORD code = posix_rename(from, to);
  if (!is_unsupported(code)) return code;
  return code_of(MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

// The one folder reader: take(name, attributes) for every entry of a folder,
// "." and ".." left out, unsorted.
template <typename Take>
void each_entry(const std::string& folder, Take take) {
  std::wstring pattern = wide_path(folder.empty() ? "." : folder);
  if (pattern.back() != L'\\' && pattern.back() != L':') pattern += L'\\';
  pattern += L'*';

  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) return;  // a folder with no entries at all
    fail(code, folder);
  }
  DWORD code = ERROR_SUCCESS;
  while (code == ERROR_SUCCESS) {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") take(name, found.dwFileAttributes);
    if (!FindNextFileW(search, &found)) code = GetLastError();
  }
  FindClose(search);
  if (code != ERROR_NO_MORE_FILES) fail(code);
}

// Where the names that folders list begin: after "\\?\" or "\\.\" and its
// drive or volume (after "\\?\UNC\" its server and share), after a share's
// "\\server\share", after a drive "c:"; else at once. No folder lists those.
std::size_t first_listed_name(const std::string& path) {
  const auto name_end = [&](std::size_t at) {
    at = std::min(at, path.size());
    while (at < path.size() && !is_separator(path[at])) ++at;
    return at;
  };
  const bool two = path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]);
  if (two && path.size() >= 4 && (path[2] == '?' || path[2] == '.') && is_separator(path[3])) {
    const std::size_t first = name_end(4);
    const bool unc = text::equal_ignoring_ascii_case(std::string_view(path).substr(4, first - 4), "UNC");
    return unc ? name_end(name_end(first + 1) + 1) : first;
  }
  if (two) return name_end(name_end(2) + 1);
  if (path.size() >= 2 && path[1] == ':') return 2;
  return 0;
}

// The last name of `path`, `name`, as its folder lists it; nullopt when the
// folder has no such name or cannot be read. FindFirstFileW gives the
// folder's own spelling, but would take a wildcard as one, and finds a name
// by its short form too ("PROGRA~1"), which is another name, kept as given.
std::optional<std::string> listed_name(const std::string& path, const std::string& name) {
  if (name.find_first_of("*?<>\"") != std::string::npos) return std::nullopt;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(wide_path(path).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  FindClose(search);
  const std::wstring given = to_wide(name);
  if (given == found.cFileName) return name;  // its bytes as given
  if (CompareStringOrdinal(given.c_str(), -1, found.cFileName, -1, TRUE) != CSTR_EQUAL) return name;
  return from_wide(found.cFileName);
}

// The path an existing file is moved over through: a rename gives the file
// the spelling it is given, so the name its folder lists.
std::string path_to_replace(const std::string& path) {
  const std::string folder = folder_of(path);
  const std::optional<std::string> listed = listed_name(path, path.substr(folder.size()));
  return listed ? folder + *listed : path;
}

// The names of the entries whose attributes keep() accepts.
template <typename Keep>
std::vector<std::string> read_folder(const std::string& folder, Keep keep) {
  std::vector<std::string> names;
  each_entry(folder, [&](const std::wstring& name, DWORD attributes) {
    if (keep(attributes)) names.push_back(from_wide(name));
  });
  return names;
}

class Win32Handle final : public FileHandle {
 public:
  explicit Win32Handle(HANDLE h, int interrupt_slot = -1) : h_(h), interrupt_slot_(interrupt_slot) {}
  ~Win32Handle() override {
    interrupt::drop(interrupt_slot_);
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }

  std::size_t read_some(void* buffer, std::size_t count) override {
    auto* at = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
      DWORD got = 0;
      const auto want = static_cast<DWORD>(std::min(count - done, kChunk));
      if (!ReadFile(h_, at + done, want, &got, nullptr)) fail_last();
      done += got;
      if (got == 0) break;  // end of file
    }
    return done;
  }

  // A read at an offset moves the position of a handle that is not
  // overlapped: it is put back, and positioned reads take turns for that.
  std::size_t read_at(void* buffer, std::size_t count, std::int64_t offset) override {
    const std::lock_guard<std::mutex> turn(positioned_);
    LARGE_INTEGER was{}, zero{};
    if (!SetFilePointerEx(h_, zero, &was, FILE_CURRENT)) fail_last();
    auto* at = static_cast<char*>(buffer);
    std::size_t done = 0;
    DWORD code = ERROR_SUCCESS;
    while (done < count) {
      OVERLAPPED where{};
      const std::uint64_t from = static_cast<std::uint64_t>(offset) + done;
      where.Offset = static_cast<DWORD>(from);
      where.OffsetHigh = static_cast<DWORD>(from >> 32);
      DWORD got = 0;
      const auto want = static_cast<DWORD>(std::min(count - done, kChunk));
      if (!ReadFile(h_, at + done, want, &got, &where)) {
        if (GetLastError() != ERROR_HANDLE_EOF) code = GetLastError();
        break;
      }
      done += got;
      if (got == 0) break;
    }
    if (!SetFilePointerEx(h_, was, nullptr, FILE_BEGIN) && code == ERROR_SUCCESS) code = GetLastError();
    if (code != ERROR_SUCCESS) fail(code);
    return done;
  }

  std::size_t write_some(const void* buffer, std::size_t count) override {
    const auto* at = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
      DWORD put = 0;
      const auto want = static_cast<DWORD>(std::min(count - done, kChunk));
      const BOOL ok = WriteFile(h_, at + done, want, &put, nullptr);
      const DWORD code = ok ? 0 : GetLastError();
      done += put;
      if (!ok && !is_disk_full(code)) fail(code);
      if (!ok || put == 0) break;  // the disk is full: a short write
    }
    return done;
  }

  std::int64_t seek(std::int64_t position) override {
    LARGE_INTEGER to;
    to.QuadPart = position;
    if (!SetFilePointerEx(h_, to, nullptr, FILE_BEGIN)) {
      // Windows says ERROR_NEGATIVE_SEEK; some emulations say "invalid parameter".
      fail(position < 0 ? ERROR_NEGATIVE_SEEK : GetLastError());
    }
    return position;
  }

  std::int64_t size() override {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(h_, &size)) fail_last();
    return size.QuadPart;
  }

  void flush() override {
    if (!FlushFileBuffers(h_)) fail_last();
  }

  void close() override {
    interrupt::drop(std::exchange(interrupt_slot_, -1));
    HANDLE h = std::exchange(h_, INVALID_HANDLE_VALUE);
    if (h != INVALID_HANDLE_VALUE && !CloseHandle(h)) fail_last();
  }

 private:
  HANDLE h_;
  int interrupt_slot_;
  std::mutex positioned_;
};

// A lock file opened without sharing and deleted when the handle closes,
// also when the process ends however it ends.
class Win32Hold final : public Hold {
 public:
  explicit Win32Hold(HANDLE h) : h_(h) {}
  ~Win32Hold() override { CloseHandle(h_); }

 private:
  HANDLE h_;
};

// The attributes a replaced file carries over to its successor.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

class Win32FileSystem final : public FileSystem {
 public:
  explicit Win32FileSystem(Wait wait) : wait_(std::move(wait)) {}

  File open(const std::string& path) override {
    return open_as(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  }
  File create(const std::string& path) override {
    return open_as(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS);
  }
  File open_text(const std::string& path) override {
    return open_as(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  }

  bool file_exists(const std::string& path) override {
    const DWORD attributes = GetFileAttributesW(wide_path(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  // The folder's entry, without opening the file.
  std::optional<std::int64_t> file_size(const std::string& path) override {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(wide_path(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>((std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
  }

  bool read_only(const std::string& path) override {
    const DWORD attributes = GetFileAttributesW(wide_path(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == FILE_ATTRIBUTE_READONLY;
  }

  bool delete_file(const std::string& path) override {
    const std::wstring target = wide_path(path);
    return retried(target, [&] { return code_of(DeleteFileW(target.c_str())); }) == ERROR_SUCCESS;
  }

  bool copy_file(const std::string& from, const std::string& to) override {
    const std::wstring source = wide_path(from);
    const std::wstring target = wide_path(to);
    return retried(target, [&] { return code_of(CopyFileW(source.c_str(), target.c_str(), FALSE)); }) ==
           ERROR_SUCCESS;
  }

  void replace_file(const std::string& from, const std::string& to) override {
    // Windows refuses to move over a read-only file; Wine would not, so ask first.
    const DWORD attributes = GetFileAttributesW(wide_path(to).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      fail(ERROR_ACCESS_DENIED, to);
    }
    const std::wstring target = wide_path(attributes != INVALID_FILE_ATTRIBUTES ? path_to_replace(to) : to);
    const std::wstring source = wide_path(from);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kKeptAttributes) != 0) {
      const DWORD own = GetFileAttributesW(source.c_str());
      if (own != INVALID_FILE_ATTRIBUTES) {
        const DWORD wanted =
            (own & ~kKeptAttributes & ~FILE_ATTRIBUTE_NORMAL) | (attributes & kKeptAttributes);
        if (!SetFileAttributesW(source.c_str(), wanted)) fail_last(from);
      }
    }
    const DWORD code = retried(target, [&] { return replace_once(source, target); });
    if (code != ERROR_SUCCESS) fail(code, to);
  }

  bool rename_new(const std::string& from, const std::string& to) override {
    const std::wstring source = wide_path(from);
    const std::wstring target = wide_path(to);
    // A scanner looking at the file just written holds it for a moment too.
    const DWORD code =
        retried(source, [&] { return code_of(MoveFileExW(source.c_str(), target.c_str(), 0)); });
    if (code == ERROR_SUCCESS) return true;
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) return false;
    fail(code, from);
  }

  FileIdentity identity(const std::string& path) override {
    HANDLE h = CreateFileW(wide_path(path).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) fail_last(path);
    try {
      const FileIdentity id = identities_.of(h, wide_path(path));
      CloseHandle(h);
      return id;
    } catch (...) {
      CloseHandle(h);
      throw;
    }
  }

  File create_held(const std::string& path) override {
    // No read or write sharing: a second writer gets 32 before anything is
    // emptied. Delete sharing lets the finished file be renamed while open.
    HANDLE h = open_handle(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, OPEN_ALWAYS);
    if (!SetEndOfFile(h)) {
      const DWORD code = GetLastError();
      CloseHandle(h);
      fail(code, path);
    }
    return File(std::make_unique<Win32Handle>(h, interrupt::add(path)), path);
  }

  std::unique_ptr<Hold> hold(const std::string& path) override {
    HANDLE h = CreateFileW(wide_path(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) fail_last(path);
    return std::make_unique<Win32Hold>(h);
  }

  std::string follow_links(const std::string& path) override {
    const std::wstring wide = wide_path(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
      return path;
    HANDLE h = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return path;
    std::wstring final_path(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(h, final_path.data(), static_cast<DWORD>(final_path.size()), 0);
    if (length >= final_path.size()) {
      final_path.resize(length + 1);
      length = GetFinalPathNameByHandleW(h, final_path.data(), static_cast<DWORD>(final_path.size()), 0);
    }
    CloseHandle(h);
    if (length == 0 || length >= final_path.size()) return path;
    final_path.resize(length);
    // The system answers in the \\?\ form; the player's paths never are.
    if (final_path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
      final_path = L"\\\\" + final_path.substr(8);
    } else if (final_path.rfind(L"\\\\?\\", 0) == 0) {
      final_path = final_path.substr(4);
    }
    return from_wide(final_path);
  }

  std::string listed_path(const std::string& path) override {
    std::size_t at = first_listed_name(path);
    std::string listed = path.substr(0, at);
    while (at < path.size()) {
      if (is_separator(path[at])) {
        listed += path[at++];
        continue;
      }
      const std::size_t end = std::min(path.find_first_of(kSeparators, at), path.size());
      const std::string name = path.substr(at, end - at);
      if (name == "." || name == "..") {
        listed += name;
      } else {
        const std::optional<std::string> found = listed_name(listed + name, name);
        if (!found) break;
        listed += *found;
      }
      at = end;
    }
    return listed.append(path, at);
  }

  std::optional<std::int64_t> free_space(const std::string& folder) override {
    ULARGE_INTEGER available{};
    if (folder.empty() || !GetDiskFreeSpaceExW(wide_path(folder).c_str(), &available, nullptr, nullptr)) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(std::min<ULONGLONG>(available.QuadPart, INT64_MAX));
  }

  std::vector<Subfolder> list_subfolders(const std::string& folder) override {
    std::vector<Subfolder> found;
    each_entry(folder, [&](const std::wstring& name, DWORD attributes) {
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        found.push_back({from_wide(name), (attributes & FILE_ATTRIBUTE_HIDDEN) != 0});
    });
    return found;
  }

  bool folder_exists(const std::string& path) override {
    if (path.empty()) return false;
    const DWORD attributes = GetFileAttributesW(wide_path(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  void create_folder(const std::string& path) override {
    if (!CreateDirectoryW(wide_path(path).c_str(), nullptr)) fail_last(path);
  }

  bool remove_folder(const std::string& path) override {
    return RemoveDirectoryW(wide_path(path).c_str()) != 0;
  }

  char separator() const override { return '\\'; }
  bool replaces_open_files() const override { return false; }
  // Handles and the calls on them are the system's: any thread may use them.
  bool writes_side_by_side(const std::string&) override { return true; }

 protected:
  std::vector<std::string> plain_file_names(const std::string& folder) override {
    constexpr DWORD kNotPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    return read_folder(folder, [](DWORD attributes) { return (attributes & kNotPlain) == 0; });
  }

  // Links and junctions to files; those to folders are folders to the system.
  std::vector<std::string> linked_file_names(const std::string& folder) override {
    return read_folder(folder, [](DWORD attributes) {
      return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
             (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN)) == 0;
    });
  }

 private:
  template <typename Attempt>
  DWORD retried(const std::wstring& path, Attempt attempt) {
    return with_retries(wait_, path, attempt);
  }

  HANDLE open_handle(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
    const std::wstring name = wide_path(path);
    HANDLE h = INVALID_HANDLE_VALUE;
    const DWORD code = retried(name, [&] {
      h = CreateFileW(name.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
      return h == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    });
    if (code != ERROR_SUCCESS) fail(code, path);
    return h;
  }

  File open_as(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
    return File(std::make_unique<Win32Handle>(open_handle(path, access, share, disposition)), path);
  }

  Wait wait_;
  Identities identities_;
};

}  // namespace

std::unique_ptr<FileSystem> win32_file_system(Wait wait) {
  return std::make_unique<Win32FileSystem>(std::move(wait));
}

FileSystem& native() {
  static Win32FileSystem system([](unsigned milliseconds) { Sleep(milliseconds); });
  return system;
}

}  // namespace starcz::files
