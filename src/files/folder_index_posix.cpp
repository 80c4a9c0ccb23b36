// The remembered listing behind case-blind lookups. Exactness comes from
// inotify: the watch is set before the scan, and every later change of the
// folder (ours or anyone's) arrives as an event and is applied in order, so
// the index never trusts a timestamp. Without inotify every lookup scans.
#include "files/folder_index_posix.h"

#include <dirent.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>
#include <set>

#ifdef __linux__
#include <pthread.h>
#include <sys/inotify.h>

#include <atomic>
#include <cerrno>
#endif

namespace starcz::files::posix {
namespace {

std::string ascii_lower(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Lower-case spelling -> every name of that spelling, in byte order.
using Names = std::map<std::string, std::set<std::string>>;

bool scan(const std::string& folder, Names& names) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names[ascii_lower(name)].insert(name);
  }
  ::closedir(dir);
  return true;
}

std::string first_of(const Names& names, const std::string& name) {
  const auto found = names.find(ascii_lower(name));
  return found == names.end() || found->second.empty() ? std::string() : *found->second.begin();
}

#ifdef __linux__

// Set in a forked child, which must not read its parent's events.
std::atomic<bool> forked{false};

class Index {
 public:
  Index() {
    ::pthread_atfork(nullptr, nullptr, [] { forked = true; });
  }
  ~Index() {
    if (inotify_ >= 0) ::close(inotify_);
  }

  std::string find(const std::string& folder, const struct stat& info, const std::string& name) {
    if (forked.exchange(false)) reset();
    if (!(valid_ && info.st_dev == dev_ && info.st_ino == ino_ && apply_events())) rebuild(folder, info);
    if (!valid_) {
      Names names;
      scan(folder, names);
      return first_of(names, name);
    }
    return first_of(names_, name);
  }

 private:
  void reset() {
    if (inotify_ >= 0) ::close(inotify_);
    inotify_ = -1;
    watch_ = -1;
    valid_ = false;
  }

  void rebuild(const std::string& folder, const struct stat& info) {
    valid_ = false;
    names_.clear();
    if (inotify_ < 0) inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0) return;
    if (watch_ >= 0) ::inotify_rm_watch(inotify_, watch_);
    watch_ = -1;
    discard_events();
    const std::string path = folder.empty() ? "." : folder;
    watch_ = ::inotify_add_watch(
        inotify_, path.c_str(),
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    if (watch_ < 0) return;
    struct stat watched {};
    // The watch must sit on the folder that was asked about, not on one
    // that took its place meanwhile.
    if (::stat(path.c_str(), &watched) != 0 || watched.st_dev != info.st_dev ||
        watched.st_ino != info.st_ino) {
      return;
    }
    if (!scan(folder, names_)) return;
    dev_ = info.st_dev;
    ino_ = info.st_ino;
    valid_ = true;
  }

  void discard_events() {
    alignas(inotify_event) char buffer[8192];
    while (::read(inotify_, buffer, sizeof buffer) > 0) {
    }
  }

  // Brings the names up to date; false when the index can no longer be trusted.
  bool apply_events() {
    alignas(inotify_event) char buffer[8192];
    for (;;) {
      const ssize_t got = ::read(inotify_, buffer, sizeof buffer);
      if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
      if (got == 0) return false;
      for (ssize_t at = 0; at < got;) {
        inotify_event event;
        std::memcpy(&event, buffer + at, sizeof event);
        const char* name = buffer + at + sizeof(inotify_event);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        if (event.mask & IN_Q_OVERFLOW) return false;
        if (event.wd != watch_) continue;  // left over from an earlier watch
        if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) return false;
        if (event.len == 0) continue;
        const std::string entry(name);  // the kernel pads the name with NULs
        if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
          names_[ascii_lower(entry)].insert(entry);
        } else if (event.mask & (IN_DELETE | IN_MOVED_FROM)) {
          names_[ascii_lower(entry)].erase(entry);
        }
      }
    }
  }

  int inotify_ = -1;
  int watch_ = -1;
  bool valid_ = false;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  Names names_;
};

std::mutex index_mutex;
Index folder_index;

#endif

}  // namespace

std::string find_case_variant(const std::string& folder, const struct stat& folder_info,
                              const std::string& name) {
#ifdef __linux__
  std::lock_guard<std::mutex> lock(index_mutex);
  return folder_index.find(folder, folder_info, name);
#else
  (void)folder_info;
  Names names;
  scan(folder, names);
  return first_of(names, name);
#endif
}

}  // namespace starcz::files::posix
