// Case-blind lookup of paths on a case-sensitive disk, and the errno table.
// The exact name costs one stat(); only a miss reads the folder.
#include "files/resolve_posix.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include "files/errors.h"
#include "files/folder_index_posix.h"
#include "files/path_pieces.h"

namespace starcz::files::posix {
namespace {

// "\" becomes "/", runs of separators collapse, a trailing one goes.
std::string normalize(const std::string& path) {
  // Most paths come so already: one look says so.
  if (path.find('\\') == std::string::npos && path.find("//") == std::string::npos &&
      (path.size() < 2 || path.back() != '/')) {
    return path;
  }
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (is_separator(c)) c = '/';
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out += c;
  }
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool has_ascii_letter(const std::string& name) {
  for (char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  }
  return false;
}

Resolved lookup(const std::string& path) {
  Resolved r;
  r.path = path;
  if (::stat(path.c_str(), &r.info) == 0) return r;
  r.error = errno;
  if (r.error != ENOENT) return r;

  const std::string::size_type cut = path.rfind('/');
  const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  if (name.empty() || name == "." || name == "..") return r;

  std::string folder;
  if (cut != std::string::npos) {
    const std::string parent = cut == 0 ? "/" : path.substr(0, cut);
    const Resolved up = lookup(parent);
    if (!up.exists() || !S_ISDIR(up.info.st_mode)) {
      r.path = join(up.path, name);
      r.error = up.exists() ? ENOTDIR : up.error;
      return r;
    }
    folder = up.path;
    if (folder != parent) {  // the folder had another case: the exact name may be there
      r.path = join(folder, name);
      if (::stat(r.path.c_str(), &r.info) == 0) {
        r.error = 0;
        return r;
      }
    }
  }
  r.path = join(folder, name);
  r.error = ENOENT;
  if (!has_ascii_letter(name)) return r;

  const std::string variant = find_case_variant(folder, name);
  if (variant.empty()) return r;
  r.path = join(folder, variant);
  r.error = ::stat(r.path.c_str(), &r.info) == 0 ? 0 : errno;
  return r;
}

}  // namespace

// The last lookup that found nothing (error ENOENT; 0 when there is none),
// handed to a creation of the same path that comes right after it: "is it
// there? then create it" asks the disk once, not twice. Any other lookup
// drops it, so it is never older than one call. Its path's buffer is kept
// from one miss to the next.
thread_local Resolved last_miss;

Resolved resolve(const std::string& path, bool creating) {
  const std::string normal = normalize(path);
  const bool handed = creating && last_miss.error == ENOENT && last_miss.path == normal;
  Resolved r = handed ? last_miss : Resolved{};
  last_miss.error = 0;
  if (handed) return r;
  r = lookup(normal);
  if (r.error == ENOENT && r.path == normal) {
    last_miss.path.assign(r.path);
    last_miss.info = r.info;
    last_miss.error = ENOENT;
  }
  return r;
}

std::string listed_path(const std::string& path) {
  std::string listed;
  listed.reserve(path.size());
  // The folder to read next, as the disk spells it ("" the current one).
  std::string folder = !path.empty() && is_separator(path[0]) ? "/" : "";
  std::string::size_type at = 0;
  while (at < path.size()) {
    if (is_separator(path[at])) {
      listed += path[at++];
      continue;
    }
    const std::string::size_type end = std::min(path.find_first_of(kSeparators, at), path.size());
    std::string name = path.substr(at, end - at);
    if (name != "." && name != "..") {
      std::optional<std::string> found = listed_name(folder, name);
      if (!found) break;
      name = std::move(*found);
    }
    listed += name;
    folder = join(folder, name);
    at = end;
  }
  return listed.append(path, at);
}

std::string folder_of(const std::string& path) {
  const std::string::size_type cut = path.rfind('/');
  if (cut == std::string::npos) return ".";
  if (cut == 0) return "/";
  return path.substr(0, cut);
}

int io_code(int error, const std::string& path) {
  switch (error) {
    case ENOENT: {
      struct stat info {};
      const bool folder_there = ::stat(folder_of(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
      return folder_there ? kFileNotFound : kInvalidFilename;
    }
    case ENOTDIR: return kInvalidFilename;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kAccessDenied;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    // Met when a file is made, flushed or closed (FUSE and xfs report a
    // full disk as late as that): the same "Disk full" as a short write.
    case ENOSPC:
    case EDQUOT: return kDiskFull;
    default: return error;
  }
}

void fail(int error, const std::string& path) {
  throw EInOutError(io_code(error, path), path);
}

std::vector<std::string> read_folder(const std::string& folder,
                                     bool (*keep)(int folder_fd, const dirent& entry), bool with_hidden) {
  const Resolved r = resolve(folder.empty() ? "." : folder);
  DIR* dir = ::opendir(r.path.c_str());
  if (dir == nullptr) fail(errno, r.path + "/*");
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    const char* name = entry->d_name;
    const bool dotted = name[0] == '.';
    const bool self_or_parent = dotted && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
    if ((dotted && !with_hidden) || self_or_parent) continue;
    if (keep(::dirfd(dir), *entry)) names.emplace_back(name);
  }
  const int error = errno;
  ::closedir(dir);
  if (error != 0) fail(error, r.path + "/*");
  return names;
}

}  // namespace starcz::files::posix
