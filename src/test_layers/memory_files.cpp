// The in-memory FileSystem (see memory_files.h). Error codes follow the
// POSIX backend: a missing file 2, a missing folder on the way 3, a folder
// opened as a file or a read-only file written 5.
#include "test_layers/memory_files.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "files/path_pieces.h"
#include "text/ascii.h"

namespace starcz::files {
namespace {

#ifdef _WIN32
constexpr int kNegativeSeek = 131;
constexpr int kAlreadyExists = 183;
#else
constexpr int kNegativeSeek = 22;
constexpr int kAlreadyExists = 17;
#endif

// The key form of a name, for the children maps and for held_. Inserts and lookups must both use
// it, or a file stored as "Data" would not be found as "DATA"; the spelling to show is kept in
// Node::name.
std::string folded(std::string_view name) {
  return text::ascii_lower(name);
}

// "/" and "\" separate; "." and ".." are resolved by the names alone. The
// parts are views into path: every lookup goes through here.
std::vector<std::string_view> components(const std::string& path) {
  // The views point into the caller's string, which must outlive them. "/a//b/../c" gives a and c;
  // an empty path or "/" gives no parts, which find() takes as the root.
  std::vector<std::string_view> parts;
  parts.reserve(8);
  for (std::size_t begin = 0; begin <= path.size();) {
    const std::size_t end = std::min(path.find_first_of(kSeparators, begin), path.size());
    const std::string_view part(path.data() + begin, end - begin);
    if (part == "..") {
      // A ".." at the root is ignored, so no path leads out of the tree.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    begin = end + 1;
  }
  return parts;
}

}  // namespace

// A file's content apart from its name. Node and open handles share it, so a handle goes on
// working after the file is deleted or replaced.
struct Data {
  // Shared with snapshots (share(), copies) until the file is written.
  std::shared_ptr<std::string> shared = std::make_shared<std::string>();
  const std::string& bytes() const { return *shared; }
  // Must be used for each change to the bytes in place. If a snapshot or a copied file still holds
  // the string, this file gets its own copy first and the others keep the old content.
  std::string& own() {
    if (shared.use_count() > 1) shared = std::make_shared<std::string>(*shared);
    return *shared;
  }
  bool linked = true;  // named in a folder, so it counts against the quota
  // Stays with the file through writes, truncation and renames; a copy gets a new one.
  std::uint64_t id = 0;
  std::int64_t version = 0;  // counts the changes: the file's modification time
};

struct MemoryFileSystem::Node {
  // The spelling from creation or the last rename; the key in the parent's map is its folded form.
  std::string name;
  bool folder = false;
  bool read_only = false;
  bool hidden = false;                                              // Windows' attribute, on folders
  std::shared_ptr<Data> data;                                       // files
  std::unordered_map<std::string, std::unique_ptr<Node>> children;  // folders, by folded name; listings sort
};

// What find() learned about a path. The pointers are into the tree, so they hold only until the
// nodes are removed; the lock has to be kept while they are used. For the root, parent is null and
// name is empty.
struct MemoryFileSystem::Found {
  Node* parent = nullptr;  // the folder that holds or would hold the name
  Node* node = nullptr;    // nullptr: not there
  std::string name;        // as given, or as it stands when found
  std::string path;        // "/" + the names on the way
  int error = 0;           // 0 when there, 2 when only the name is missing, 3 when a folder is
};

MemoryFileSystem::MemoryFileSystem() : root_(std::make_unique<Node>()) {
  root_->folder = true;
}

MemoryFileSystem::~MemoryFileSystem() = default;

MemoryFileSystem::Found MemoryFileSystem::find(const std::string& path) {
  // Walks down from the root one name at a time. With a folder stored as "Game", "/game/new.txt"
  // gives that folder as parent, path "/Game/new.txt" and error 2, which is all a create needs. If
  // "Game" is missing too, the walk stops there with error 3.
  const std::vector<std::string_view> parts = components(path);
  Found f;
  f.node = root_.get();
  f.path.reserve(path.size() + 1);
  f.path = "/";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // A file stands where a folder is needed, as in "/a.txt/b"; that counts as a missing folder,
    // not a missing file.
    if (f.node == nullptr || !f.node->folder) {
      f.error = 3;
      f.node = nullptr;
      f.name = std::string(parts.back());
      return f;
    }
    f.parent = f.node;
    const auto at = f.node->children.find(folded(parts[i]));
    f.node = at == f.node->children.end() ? nullptr : at->second.get();
    f.name = f.node != nullptr ? f.node->name : std::string(parts[i]);
    if (f.path.size() > 1) f.path += '/';
    f.path += f.name;
    if (f.node == nullptr && i + 1 < parts.size()) {
      f.error = 3;
      return f;
    }
  }
  if (f.node == nullptr) f.error = 2;
  return f;
}

void MemoryFileSystem::make_folder(const std::string& path) {
  const Guard guard(mutex_);
  Node* at = root_.get();
  for (const std::string_view part : components(path)) {
    // The lookup inserts an empty slot for a new name, which is filled at once. Folders that exist
    // keep their spelling, and those made before a file in the way causes the throw remain.
    auto& slot = at->children[folded(part)];
    if (!slot) {
      slot = std::make_unique<Node>();
      slot->name = std::string(part);
      slot->folder = true;
    }
    if (!slot->folder) throw EInOutError(kInvalidFilename);
    at = slot.get();
  }
}

void MemoryFileSystem::put(const std::string& path, std::string content) {
  // The lock is taken again by make_folder(), create() and the handle's write while held here, so
  // mutex_ has to be one that the same thread can lock repeatedly.
  const Guard guard(mutex_);
  const std::vector<std::string_view> parts = components(path);
  std::string folder;
  // Rebuilds the parent folder from the resolved parts, all but the last: "/a/../b/c.txt" needs
  // "/b" and does not create "/a". A file directly under the root gives an empty folder, for which
  // make_folder() does nothing.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) (folder += '/') += parts[i];
  make_folder(folder);
  File f = create(path);
  f.write(content.data(), content.size());
}

void MemoryFileSystem::set_read_only(const std::string& path, bool read_only) {
  const Guard guard(mutex_);
  const Found f = find(path);
  if (f.node == nullptr) throw EInOutError(f.error);
  // A folder takes the mark as well, but read_only() answers false for it.
  f.node->read_only = read_only;
}

void MemoryFileSystem::set_hidden(const std::string& path, bool hidden) {
  const Guard guard(mutex_);
  const Found f = find(path);
  if (f.node == nullptr) throw EInOutError(f.error);
  f.node->hidden = hidden;
}

std::string MemoryFileSystem::resolved(const std::string& path) {
  // A missing last name is still part of the result; where a folder is missing, the result ends at
  // that folder's name.
  return find(path).path;
}

// Hands out the string itself without copying. The extra owner makes own() copy before the next
// write, and truncation puts in a new string, so the snapshot does not change.
std::shared_ptr<const std::string> MemoryFileSystem::share(const std::string& path, FileIdentity* identity) {
  const Found f = find(path);
  if (f.node == nullptr || f.node->folder) throw EInOutError(kFileNotFound);
  const Data& d = *f.node->data;
  if (identity != nullptr) *identity = {static_cast<std::int64_t>(d.bytes().size()), d.version, d.id};
  return d.shared;
}

// Puts a snapshot back with its old id and modification count, creating folders and the file as
// needed. The quota is not checked, so used_ may end above it; writes then cannot grow a file
// until space is freed.
void MemoryFileSystem::restore(const std::string& path, std::shared_ptr<const std::string> content,
                               std::uint64_t id, std::int64_t modified) {
  Found f = find(path);
  if (f.error == kInvalidFilename) {
    // Only a missing folder leads here; once the folders exist, the second find() supplies the
    // parent for the new node.
    make_folder(path.substr(0, path.find_last_of('/')));
    f = find(path);
  }
  if (f.node != nullptr && f.node->folder) throw EInOutError(kAccessDenied);
  if (f.node == nullptr) {
    auto node = std::make_unique<Node>();
    node->name = f.name;
    node->data = std::make_shared<Data>();
    f.node = node.get();
    f.parent->children[folded(f.name)] = std::move(node);
  }
  Data& d = *f.node->data;
  // Counts the difference in size, and has to do so before the old string is replaced and content
  // is moved from.
  used_ += static_cast<std::int64_t>(content->size()) - static_cast<std::int64_t>(d.bytes().size());
  // Never written while shared: own() copies it first.
  d.shared = std::const_pointer_cast<std::string>(std::move(content));
  d.id = id;
  d.version = modified;
  // Keeps ids unique: after a file with id 7 is restored, the next new one gets at least 8.
  next_id_ = std::max(next_id_, id + 1);
}

std::string MemoryFileSystem::content(const std::string& path) {
  return std::string(view(path));
}

// The view points into the stored string without owning it; a write, truncation or deletion can
// leave it dangling. content() returns a copy instead.
std::string_view MemoryFileSystem::view(const std::string& path) {
  const Guard guard(mutex_);
  const Found f = find(path);
  if (f.node == nullptr || f.node->folder) throw EInOutError(kFileNotFound);
  return f.node->data->bytes();
}

bool MemoryFileSystem::read_only(const std::string& path) {
  const Guard guard(mutex_);
  const Found f = find(path);
  return f.node != nullptr && !f.node->folder && f.node->read_only;
}

std::vector<std::string> MemoryFileSystem::all_files(const std::string& folder) {
  const Guard guard(mutex_);
  std::vector<std::string> out;
  const Found f = find(folder);
  // A missing folder gives an empty list, not an error.
  if (f.node == nullptr || !f.node->folder) return out;
  struct Walk {
    static void go(const Node& n, const std::string& prefix, std::vector<std::string>& out) {
      for (const auto& [key, child] : n.children) {
        if (child->folder) {
          // Names are relative to the folder asked for, with "/" between them whatever the path
          // used.
          go(*child, prefix + child->name + "/", out);
        } else {
          out.push_back(prefix + child->name);
        }
      }
    }
  };
  Walk::go(*f.node, "", out);
  // The maps have no fixed order; sorting makes the result comparable.
  std::sort(out.begin(), out.end());
  return out;
}

// An open file: a position of its own over content shared with the node and other handles. It
// refers to the file system, which must outlive it. open_files_ counts it until destruction, not
// until close().
class MemoryHandle final : public FileHandle {
 public:
  MemoryHandle(MemoryFileSystem& fs, std::shared_ptr<Data> data, bool writable, std::string held_key)
      : fs_(fs), data_(std::move(data)), writable_(writable), held_key_(std::move(held_key)) {
    ++fs_.open_files_;
  }
  ~MemoryHandle() override {
    const MemoryFileSystem::Guard guard(fs_.mutex_);
    // Frees the held name if close() was never called; after a close() this does nothing.
    release();
    --fs_.open_files_;
  }

  std::size_t read_some(void* buffer, std::size_t count) override {
    const MemoryFileSystem::Guard guard(fs_.mutex_);
    const std::string& bytes = data_->bytes();
    const std::int64_t size = static_cast<std::int64_t>(bytes.size());
    // A seek may have put the position beyond the end, which reads as 0 bytes. With 10 bytes,
    // position 8 and count 5, n is 2.
    const std::size_t n = pos_ >= size ? 0 : std::min(count, static_cast<std::size_t>(size - pos_));
    if (n > 0) std::memcpy(buffer, bytes.data() + pos_, n);
    pos_ += static_cast<std::int64_t>(n);
    return n;
  }

  // Reads at the given offset and leaves the handle's position alone.
  std::size_t read_at(void* buffer, std::size_t count, std::int64_t offset) override {
    const std::string& bytes = data_->bytes();
    const std::int64_t size = static_cast<std::int64_t>(bytes.size());
    const std::size_t n = offset >= size ? 0 : std::min(count, static_cast<std::size_t>(size - offset));
    if (n > 0) std::memcpy(buffer, bytes.data() + offset, n);
    return n;
  }

  // Writes as much as the quota allows and returns that number, so a full disk shows as a short
  // count or 0, not as an exception. A deleted or replaced file is outside the quota and is not
  // limited.
  std::size_t write_some(const void* buffer, std::size_t count) override {
    const MemoryFileSystem::Guard guard(fs_.mutex_);
    if (!writable_) throw EInOutError(kAccessDenied);
    const std::int64_t size = static_cast<std::int64_t>(data_->bytes().size());
    std::int64_t n = static_cast<std::int64_t>(count);
    if (data_->linked) {
      // The file may grow by what is left of the quota.
      const std::int64_t max_end = size + std::max<std::int64_t>(0, fs_.quota_ - fs_.used_);
      // A gap before the position uses quota too. With size 10 and 5 bytes left, max_end is 15:
      // from position 8, 20 bytes are cut to 7; from position 12, to 3.
      n = std::clamp<std::int64_t>(max_end - pos_, 0, n);
    }
    if (n == 0) return 0;
    std::string& bytes = data_->own();
    const std::int64_t end = pos_ + n;
    if (end > size && data_->linked) fs_.used_ += end - size;
    // What lies beyond the end is appended, not zeroed first and then copied over.
    if (pos_ > size) bytes.resize(static_cast<std::size_t>(pos_), '\0');
    // The part that overwrites existing bytes, using the size from before the write: with size 10,
    // position 8 and n 7, 2 bytes are overwritten and 5 appended. Beyond the old end it is 0.
    const std::size_t inside = static_cast<std::size_t>(std::clamp<std::int64_t>(size - pos_, 0, n));
    const char* from = static_cast<const char*>(buffer);
    std::memcpy(bytes.data() + pos_, from, inside);
    bytes.append(from + inside, static_cast<std::size_t>(n) - inside);
    ++data_->version;
    pos_ = end;
    return static_cast<std::size_t>(n);
  }

  std::int64_t seek(std::int64_t position) override {
    if (position < 0) throw EInOutError(kNegativeSeek);
    // A position beyond the end is accepted and does not change the file; a later write fills the
    // gap with zeros.
    return pos_ = position;
  }

  std::int64_t size() override {
    const MemoryFileSystem::Guard guard(fs_.mutex_);
    return static_cast<std::int64_t>(data_->bytes().size());
  }
  void flush() override {}
  void close() override {
    const MemoryFileSystem::Guard guard(fs_.mutex_);
    release();
  }

 private:
  void release() {
    // The key is emptied as it is erased, so a second release cannot free the name after another
    // handle has taken it.
    if (!held_key_.empty()) fs_.held_.erase(std::exchange(held_key_, std::string()));
  }

  MemoryFileSystem& fs_;
  std::shared_ptr<Data> data_;
  bool writable_;
  std::string held_key_;
  std::int64_t pos_ = 0;
};

// The common path of the opening methods, called with the lock held. With create, an existing file
// is emptied but keeps its id, and a new one gets the next id; without it, a missing file throws.
File MemoryFileSystem::open_node(const std::string& path, bool create, bool writable,
                                 const std::string& held_key) {
  Found f = find(path);
  if (f.node != nullptr) {
    if (f.node->folder) throw EInOutError(kAccessDenied, path);
    if (writable && f.node->read_only) throw EInOutError(kAccessDenied, path);
    if (create) {
      used_ -= static_cast<std::int64_t>(f.node->data->bytes().size());
      // A new string instead of clearing the old one, so snapshots and copies that share it keep
      // their content.
      f.node->data->shared = std::make_shared<std::string>();
      ++f.node->data->version;
    }
  } else if (!create || f.error != kFileNotFound) {
    throw EInOutError(f.error, path);
  } else {
    auto node = std::make_unique<Node>();
    node->name = f.name;
    node->data = std::make_shared<Data>();
    node->data->id = next_id_++;
    // The raw pointer is taken before the node moves into the map; it stays valid because the map
    // owns the node by pointer.
    f.node = node.get();
    f.parent->children[folded(f.name)] = std::move(node);
  }
  // Comes after all the checks, so an open that is refused leaves no name held.
  if (!held_key.empty()) held_.insert(held_key);
  return File(std::make_unique<MemoryHandle>(*this, f.node->data, writable, held_key), f.path);
}

File MemoryFileSystem::open(const std::string& path) {
  const Guard guard(mutex_);
  // Opens for writing as well, so a read-only file is refused here; open_text() can still read it.
  return open_node(path, false, true);
}

File MemoryFileSystem::create(const std::string& path) {
  const Guard guard(mutex_);
  return open_node(path, true, true);
}

File MemoryFileSystem::open_text(const std::string& path) {
  const Guard guard(mutex_);
  return open_node(path, false, false);
}

bool MemoryFileSystem::file_exists(const std::string& path) {
  const Guard guard(mutex_);
  const Found f = find(path);
  return f.node != nullptr && !f.node->folder;
}

bool MemoryFileSystem::delete_file(const std::string& path) {
  const Guard guard(mutex_);
  const Found f = find(path);
  if (f.node == nullptr || f.node->folder || f.node->read_only) return false;
  used_ -= static_cast<std::int64_t>(f.node->data->bytes().size());
  // Open handles keep the content alive, but its bytes were just taken off used_, so their later
  // writes must not be counted. This has to precede the erase, which destroys the node.
  f.node->data->linked = false;
  f.parent->children.erase(folded(f.name));
  return true;
}

bool MemoryFileSystem::copy_file(const std::string& from, const std::string& to) {
  const Guard guard(mutex_);
  const Found source = find(from);
  if (source.node == nullptr || source.node->folder) return false;
  const Found target = find(to);
  if (target.node != nullptr && (target.node->folder || target.node->read_only)) return false;
  if (target.node == nullptr && target.error != kFileNotFound) return false;
  const std::int64_t old_size =
      target.node ? static_cast<std::int64_t>(target.node->data->bytes().size()) : 0;
  const std::int64_t new_size = static_cast<std::int64_t>(source.node->data->bytes().size());
  // Compares the total after the copy: with 90 used of 100, replacing a 10-byte file by 15 bytes
  // gives 95 and passes. A refusal leaves the target as it was.
  if (used_ - old_size + new_size > quota_) return false;
  auto node = std::make_unique<Node>();
  node->name = target.name;
  node->read_only = source.node->read_only;  // like CopyFile, the source's read-only bit
  // The two files share one string until either is written. The copy has its own id and starts at
  // version 0, so identity() tells it from its source.
  node->data = std::make_shared<Data>(Data{source.node->data->shared, true, next_id_++, 0});
  if (target.node != nullptr) target.node->data->linked = false;
  used_ += new_size - old_size;
  target.parent->children[folded(target.name)] = std::move(node);
  return true;
}

// Moves the node itself, so id, version, read-only mark and open handles go with it, unlike
// copy_file(). Failures throw before anything is changed.
void MemoryFileSystem::replace_file(const std::string& from, const std::string& to) {
  const Guard guard(mutex_);
  const Found source = find(from);
  if (source.node == nullptr) throw EInOutError(source.error, from);
  const Found target = find(to);
  // Both paths name the same file, so there is nothing to move; a rename that changes just the
  // case of letters ends here and keeps the stored spelling.
  if (target.node == source.node) return;
  if (target.node != nullptr && (target.node->folder || target.node->read_only)) {
    throw EInOutError(kAccessDenied, to);
  }
  if (target.node == nullptr && target.error != kFileNotFound) throw EInOutError(target.error, to);
  std::unique_ptr<Node> moving = std::move(source.parent->children[folded(source.name)]);
  source.parent->children.erase(folded(source.name));
  if (target.node != nullptr) {
    // The old target is taken off the quota and unlinked while its node still exists; the
    // assignment below destroys it.
    used_ -= static_cast<std::int64_t>(target.node->data->bytes().size());
    target.node->data->linked = false;
  }
  moving->name = target.name;
  target.parent->children[folded(target.name)] = std::move(moving);
}

bool MemoryFileSystem::rename_new(const std::string& from, const std::string& to) {
  // Held over both steps, so no other thread can create the target between the check and the move.
  // A taken target answers false, but a missing source throws from replace_file().
  const Guard guard(mutex_);
  const Found target = find(to);
  if (target.node != nullptr) return false;
  replace_file(from, to);
  return true;
}

FileIdentity MemoryFileSystem::identity(const std::string& path) {
  const Guard guard(mutex_);
  const Found f = find(path);
  if (f.node == nullptr) throw EInOutError(f.error, path);
  // A folder has no Data, so its identity is the default one.
  if (f.node->folder) return {};
  return {static_cast<std::int64_t>(f.node->data->bytes().size()), f.node->data->version, f.node->data->id};
}

// The key is the folded full path, so different spellings of a path meet in one entry. It works
// for a file that does not exist yet, because find() includes a missing last name.
std::string MemoryFileSystem::key_of(const std::string& path) {
  const Found f = find(path);
  return folded(f.path);
}

File MemoryFileSystem::create_held(const std::string& path) {
  const Guard guard(mutex_);
  const std::string key = key_of(path);
  // Checked before open_node(), which would already have emptied the file that the other holder is
  // using. The key is freed when the returned handle closes or is destroyed.
  if (held_.count(key) != 0) throw EInOutError(kSharingViolation, path);
  return open_node(path, true, true, key);
}

// Keeps a name taken without an open handle; its end frees the key and deletes the file. It must
// not outlive the file system.
class MemoryHold final : public Hold {
 public:
  MemoryHold(MemoryFileSystem& fs, std::string path, std::string key)
      : fs_(fs), path_(std::move(path)), key_(std::move(key)) {}
  ~MemoryHold() override {
    fs_.held_.erase(key_);
    fs_.delete_file(path_);
  }

 private:
  MemoryFileSystem& fs_;
  std::string path_;
  std::string key_;
};

std::unique_ptr<Hold> MemoryFileSystem::hold(const std::string& path) {
  const Guard guard(mutex_);
  const std::string key = key_of(path);
  if (held_.count(key) != 0) throw EInOutError(kSharingViolation, path);
  // Leaves an empty file at the path, emptying one that was there. The key is entered afterwards,
  // so a failed create holds nothing.
  open_node(path, true, true).close();
  held_.insert(key);
  return std::make_unique<MemoryHold>(*this, path, key);
}

// Each name as it is stored; "." and ".." are resolved by the names alone, as in find().
std::string MemoryFileSystem::listed_path(const std::string& path) {
  const Guard guard(mutex_);
  // Tracks the place in the tree while listed keeps the path's own form: with "Game/Data" stored,
  // "game/./DATA/new.txt" becomes "Game/./Data/new.txt".
  std::vector<const Node*> way{root_.get()};  // the folders down to the one read next
  std::string listed;
  std::size_t at = 0;
  while (at < path.size()) {
    if (is_separator(path[at])) {
      listed += path[at++];
      continue;
    }
    const std::size_t end = std::min(path.find_first_of(kSeparators, at), path.size());
    const std::string_view name(path.data() + at, end - at);
    if (name == "..") {
      // The root is never popped, so way.back() is valid for the next name.
      if (way.size() > 1) way.pop_back();
      listed += name;
    } else if (name == ".") {
      listed += name;
    } else {
      const Node* folder = way.back();
      const auto found = folder->folder ? folder->children.find(folded(name)) : folder->children.end();
      // From the first name not found, or one below a file, the rest is appended below as it was
      // given.
      if (found == folder->children.end()) break;
      listed += found->second->name;
      way.push_back(found->second.get());
    }
    at = end;
  }
  return listed.append(path, at);
}

bool MemoryFileSystem::folder_exists(const std::string& path) {
  const Guard guard(mutex_);
  // Without this an empty path would be taken for the root and answer true.
  if (path.empty()) return false;
  const Found f = find(path);
  return f.node != nullptr && f.node->folder;
}

void MemoryFileSystem::create_folder(const std::string& path) {
  const Guard guard(mutex_);
  const Found f = find(path);
  if (f.node != nullptr) throw EInOutError(kAlreadyExists, path);
  // Creates a single level: a missing parent folder throws, where make_folder() would create it.
  if (f.error != kFileNotFound || f.parent == nullptr) throw EInOutError(kInvalidFilename, path);
  auto node = std::make_unique<Node>();
  node->name = f.name;
  node->folder = true;
  f.parent->children[folded(f.name)] = std::move(node);
}

bool MemoryFileSystem::remove_folder(const std::string& path) {
  const Guard guard(mutex_);
  const Found f = find(path);
  // Refuses with false a folder that still has children, and the root, which has no parent to be
  // erased from.
  if (f.node == nullptr || !f.node->folder || !f.node->children.empty() || f.parent == nullptr) return false;
  f.parent->children.erase(folded(f.name));
  return true;
}

std::vector<std::string> MemoryFileSystem::plain_file_names(const std::string& folder) {
  const Guard guard(mutex_);
  const Found f = find(folder);
  if (f.node == nullptr || !f.node->folder) throw EInOutError(kInvalidFilename);
  std::vector<std::string> names;
  for (const auto& [key, child] : f.node->children) {
    // Names that begin with a dot are left out. The order is that of the hash map, so it must not
    // be relied on.
    if (!child->folder && child->name[0] != '.') names.push_back(child->name);
  }
  return names;
}

std::vector<Subfolder> MemoryFileSystem::list_subfolders(const std::string& folder) {
  const Guard guard(mutex_);
  const Found f = find(folder);
  if (f.node == nullptr || !f.node->folder) throw EInOutError(kInvalidFilename);
  std::vector<Subfolder> found;
  for (const auto& [key, child] : f.node->children) {
    // Hidden folders are listed with their mark, leaving it to the caller to skip them.
    if (child->folder) found.push_back({child->name, child->hidden});
  }
  return found;
}

}  // namespace starcz::files
