// The held folder's listing on Win32 (see held_listing_win32.h).
#include "files/held_listing_win32.h"

#include <windows.h>

#include <mutex>
#include <set>

#include "concurrency/brief_mutex.h"

namespace starcz::files::win32 {
namespace {

struct Held {
  bool active = false;
  std::wstring folder;                // ends in "\"
  bool read = false;                  // the listing is read at the first look-up
  std::multiset<std::wstring> names;  // ASCII lower case; on a case-blind disk each once
};

BriefMutex held_mutex;  // the writers take it around each name they make
Held held;

std::wstring folder_of(const std::wstring& path) {
  return path.substr(0, path.find_last_of(L'\\') + 1);
}

// Lower case for ASCII letters; false for a name with any other character
// above 127, which Windows may match in ways ASCII folding does not.
bool folded(std::wstring& name) {
  for (wchar_t& c : name) {
    if (c > 127) return false;
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return true;
}

// The name in the held folder, folded; false when path lies elsewhere.
bool held_name(const std::wstring& path, std::wstring& name) {
  const std::wstring::size_type cut = path.find_last_of(L'\\');
  if (!held.active || cut == std::wstring::npos || path.compare(0, cut + 1, held.folder) != 0) return false;
  name = path.substr(cut + 1);
  return !name.empty() && folded(name);
}

// False when the folder cannot be read: then nothing is answered from it.
bool read_listing() {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((held.folder + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    std::wstring name = found.cFileName;
    if (folded(name)) held.names.insert(name);
  } while (FindNextFileW(search, &found));
  const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  return complete;
}

}  // namespace

void hold_listing(const std::wstring& lock_path) {
  const std::lock_guard<BriefMutex> lock(held_mutex);
  held = Held{true, folder_of(lock_path), false, {}};
}

void release_listing(const std::wstring& lock_path) {
  const std::lock_guard<BriefMutex> lock(held_mutex);
  if (held.active && held.folder == folder_of(lock_path)) held = Held{};
}

bool known_missing(const std::wstring& path) {
  const std::lock_guard<BriefMutex> lock(held_mutex);
  std::wstring name;
  if (!held_name(path, name)) return false;
  if (!held.read) {
    if (!read_listing()) {
      held = Held{};
      return false;
    }
    held.read = true;
  }
  return held.names.count(name) == 0;
}

void note_added(const std::wstring& path) {
  const std::lock_guard<BriefMutex> lock(held_mutex);
  std::wstring name;
  if (held.read && held_name(path, name)) held.names.insert(name);
}

void note_removed(const std::wstring& path) {
  const std::lock_guard<BriefMutex> lock(held_mutex);
  std::wstring name;
  if (!held.read || !held_name(path, name)) return;
  const auto found = held.names.find(name);
  if (found != held.names.end()) held.names.erase(found);
}

}  // namespace starcz::files::win32
