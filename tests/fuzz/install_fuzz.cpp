// Fuzz target: a whole install in memory. The input describes a game folder
// (an archive with a few slots of its own among placeholders, an executable,
// further files) and a package (translated files, a patch list, the extra
// files), read-only bits and a disk of little room; Start runs once. Checks:
// the archive is the old one until the rebuild has finished and then exactly
// the new one, built from the package's files and the archive's entries;
// star.exe is untouched before its stage and then exactly what a byte-by-byte
// patcher makes of it, with its error; nothing is written outside the two
// folders, and no other file of theirs changes. STARCZ_FUZZ_SHOW=1 prints
// how each run ended.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "archive/directory.h"
#include "archive/entry_name.h"
#include "archive/names.h"
#include "archive/slots.h"
#include "files/errors.h"
#include "fuzz_check.h"
#include "patch_model.h"
#include "shell/sequence.h"
#include "shell/texts.h"
#include "support/memory_install.h"
#include "test_layers/memory_files.h"

namespace {

using namespace starcz;
using fuzz::check;
using fuzz::folded;
using test::MemoryInstall;
using test::RunOutcome;

constexpr int kMaxOwnSlots = 32;
constexpr std::int64_t kRoom = 256 * 1024;  // beyond the set-up files, unless the input asks for less

// Reads the input front to back; past its end every byte is zero.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::size_t number16() { return byte() | (std::size_t{byte()} << 8); }
  std::string bytes(std::size_t n) {
    std::string s;
    while (n-- > 0 && at_ < size_) s += static_cast<char>(data_[at_++]);
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A file name for the set-up: one path component, never a folder's name.
std::string plain_name(std::string name) {
  for (char& c : name) {
    if (c == '/' || c == '\\') c = '_';
  }
  if (name.empty() || name == "." || name == ".." || folded(name) == "data") return "";
  return name;
}

struct Case {
  MemoryInstall install;
  std::vector<std::string> own_names;  // names of the archive's own slots
  std::vector<std::string> read_only;  // paths
  bool archive_read_only = false;
  bool exe_read_only = false;
  bool tight = false;
  std::int64_t room = kRoom;
};

Case decode(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  Case c;
  MemoryInstall& m = c.install;
  const std::uint8_t flags = in.byte();
  m.has_archive = (flags & 1) == 0;
  m.has_exe = (flags & 2) == 0;
  m.has_patch_list = (flags & 4) == 0;
  c.archive_read_only = (flags & 8) != 0;
  c.exe_read_only = (flags & 16) != 0;
  const bool dummy = (flags & 32) == 0;
  c.tight = (flags & 64) != 0;

  // The directory: placeholders, with a run of the input's own slots near
  // its start or its end.
  const std::uint8_t lead = in.byte();
  const std::uint8_t closing = in.byte();
  const int own = in.byte() % (kMaxOwnSlots + 1);
  const std::uint8_t where = in.byte();
  const int first = where < 128 ? where % 8 : kSlotCount - own - where % 8;
  m.archive.assign(1, static_cast<char>(lead));
  DirSlot placeholder{};
  std::copy_n(kPlaceholderName, 5, placeholder.begin());
  for (int k = 0; k < kSlotCount; ++k) {
    if (k >= first && k < first + own) {
      std::string slot = in.bytes(kSlotSize);
      slot.resize(kSlotSize, '\0');
      m.archive += slot;
      DirSlot raw{};
      std::copy(slot.begin(), slot.end(), raw.begin());
      c.own_names.push_back(slot_name(raw));
    } else {
      m.archive.append(placeholder.begin(), placeholder.end());
    }
  }
  m.archive += static_cast<char>(closing);
  m.archive += in.bytes(in.number16());

  m.exe = in.bytes(in.number16() % 8192);
  m.patch_list = in.bytes(in.number16() % 8192);

  // Package data/: names of the archive's own slots (in another case, too)
  // or names of the input's choosing; never hidden ones, which a package
  // does not ship.
  if (dummy) m.translated.push_back({kPlaceholderName, in.bytes(in.byte() % 8)});
  for (int n = in.byte() % 8; n > 0; --n) {
    const std::uint8_t how = in.byte();
    std::string name;
    if ((how & 1) == 0 && !c.own_names.empty()) {
      name = c.own_names[(how >> 1) % c.own_names.size()];
      if (how & 64) {
        for (char& ch : name) {
          if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        }
      }
    } else {
      name = in.bytes(1 + in.byte() % 12);
    }
    name = plain_name(name);
    std::string content = in.bytes(in.byte());
    if (name.empty() || name[0] == '.') continue;
    m.translated.push_back({name, content});
    if (how & 128) c.read_only.push_back(std::string(test::kMemoryPackageDir) + "data/" + name);
  }

  // Package alone/ and the game folder's own files, some of them in the way
  // of the extra files.
  const std::uint8_t missing = in.byte();
  for (int i = 0; i < 4; ++i) {
    if ((missing >> i & 1) == 0) m.extras.push_back({kExtraFiles[i], in.bytes(in.byte() % 16)});
  }
  for (int n = in.byte() % 4; n > 0; --n) {
    const std::uint8_t how = in.byte();
    std::string name =
        (how & 1) == 0 ? std::string(kExtraFiles[(how >> 1) % 4]) : in.bytes(1 + in.byte() % 8);
    if (how & 8) {
      for (char& ch : name) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
      }
    }
    name = plain_name(name);
    if (name.empty() || folded(name) == "star.exe") continue;
    m.game_files.push_back({name, in.bytes(in.byte() % 16)});
    if (how & 128) c.read_only.push_back(std::string(test::kMemoryGameDir) + name);
  }
  if (c.tight) c.room = static_cast<std::int64_t>(in.number16()) * 8;
  return c;
}

// What the rebuild makes of the working folder: the saved header with fresh
// offsets, then each slot's file back to back; empty when it cannot finish.
std::string model_rebuild(const std::vector<std::uint8_t>& header,
                          const std::map<std::string, std::string>& folder) {
  std::string out(header.begin(), header.end() - 1);
  std::string region;
  for (int k = 0; k < kSlotCount; ++k) {
    if (static_cast<std::int64_t>(region.size()) > kMaxOffset) return "";
    DirSlot raw{};
    std::copy_n(header.begin() + kDirectoryStart + kSlotSize * k, kSlotSize, raw.begin());
    const auto found = folder.find(folded(slot_name(raw)));
    if (found == folder.end()) return "";
    const DirSlot slot = WriteSlotOffset(raw, static_cast<std::int32_t>(region.size()));
    std::copy(slot.begin(), slot.end(), out.begin() + kDirectoryStart + kSlotSize * k);
    region += found->second;
  }
  if (!region.empty()) out += '\0' + region;
  return out;
}

// The new archive, as the unpacking and the rebuild together should make it.
std::string model_archive(const MemoryInstall& m) {
  std::vector<std::uint8_t> header(kDataStart, 0);
  for (std::size_t i = 0; i < kDataStart - 1 && i < m.archive.size(); ++i) {
    header[i] = static_cast<std::uint8_t>(m.archive[i]);
  }
  std::map<std::string, std::string> folder;  // folded name -> content
  for (const auto& [name, content] : m.translated) folder[folded(name)] = content;
  folder["aa.tmp"] = std::string(1, static_cast<char>(header[0]));
  folder["star.cze"] = std::string(header.begin(), header.end());
  CurrentEntry = {};
  FullOffsetSeen = false;
  for (const DirectoryEntry& e : walk_directory(header)) {
    if (e.placeholder || folder.count(folded(e.name))) continue;
    std::string content(static_cast<std::size_t>(e.length), '\0');
    const std::size_t start = kDataStart + static_cast<std::size_t>(e.offset);
    const std::size_t n = start < m.archive.size() ? std::min(content.size(), m.archive.size() - start) : 0;
    if (n > 0) content.replace(0, n, m.archive, start, n);
    folder[folded(e.name)] = std::move(content);
  }
  return model_rebuild(header, folder);
}

bool is_extra(const std::string& name) {
  for (const char* extra : kExtraFiles) {
    if (folded(name) == extra) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Case c = decode(data, size);
  const MemoryInstall& m = c.install;
  files::MemoryFileSystem fs;
  m.write(fs);
  const std::string archive_path = std::string(test::kMemoryGameDir) + "data/star.dat";
  const std::string exe_path = std::string(test::kMemoryGameDir) + "star.exe";
  for (const std::string& path : c.read_only) fs.set_read_only(path, true);
  if (m.has_archive && c.archive_read_only) fs.set_read_only(archive_path, true);
  if (m.has_exe && c.exe_read_only) fs.set_read_only(exe_path, true);
  fs.set_quota(fs.used() + c.room);
  std::map<std::string, std::string> before;
  for (const std::string& path : fs.all_files()) before["/" + path] = fs.content("/" + path);

  const RunOutcome o = test::run_memory_install(fs);
  if (std::getenv("STARCZ_FUZZ_SHOW") != nullptr) {
    std::fprintf(stderr, "ending %d, status \"%s\", error %d \"%s\"\n", static_cast<int>(o.ending),
                 o.status.c_str(), o.code, o.text.c_str());
  }

  check(test::files_outside(fs).empty());
  check(o.code >= 0 || o.text == "Archive too large");
  if (o.ending == RunOutcome::Ending::WrongFolder) {
    check(!m.has_archive);
    check(fs.all_files().size() == before.size());
    for (const auto& [path, content] : before) check(fs.content(path) == content);
    return 0;
  }
  check(m.has_archive);
  const bool completed = o.ending == RunOutcome::Ending::Completed;

  // The archive: old until the rebuild is done, then the new one; nothing beside it.
  const bool rebuilt = completed || o.status == texts::kCleaning || o.status == texts::kPatching;
  check(completed || o.status == texts::kUnpacking || rebuilt || o.status == texts::kRebuilding);
  const std::string archive = fs.content(archive_path);
  if (rebuilt) {
    check(archive == model_archive(m));
  } else {
    check(archive == m.archive);
  }
  check(fs.all_files(std::string(test::kMemoryGameDir) + "data").size() == 1);

  // The executable: untouched until its stage, then as the model patches it.
  const bool patched = completed || o.status == texts::kPatching;
  if (m.has_exe) {
    const std::string exe = fs.content(exe_path);
    if (patched) {
      // A read-only executable or a missing list stops the stage before any byte.
      const bool refused = c.exe_read_only || !m.has_patch_list;
      const fuzz::PatchModel expected = fuzz::patch_model(m.patch_list, m.exe);
      const int code = c.exe_read_only ? kAccessDenied : !m.has_patch_list ? kFileNotFound : expected.code;
      check(completed ? code == 0 : o.code == code);
      check(exe == (refused ? m.exe : expected.exe));
    } else {
      check(exe == m.exe);
    }
  } else {
    check(!completed && (!patched || o.code == kFileNotFound));
  }

  // Every other file stays as it was, but the extra files in the game
  // folder and the working files; a complete run copied the extra files
  // where it could.
  for (const std::string& file : fs.all_files()) {
    const std::string path = "/" + file;
    if (path == archive_path || path == exe_path || file.rfind("pkg/data/", 0) == 0) continue;
    const auto was = before.find(path);
    const bool extra =
        file.rfind("game/", 0) == 0 && file.find('/', 5) == std::string::npos && is_extra(file.substr(5));
    if (!extra) check(was != before.end() && fs.content(path) == was->second);
  }
  if (completed && !c.tight) {
    for (const auto& [name, content] : m.extras) {
      const std::string target = std::string(test::kMemoryGameDir) + name;
      if (!fs.read_only(target)) check(fs.content(target) == content);
    }
  }
  return 0;
}
