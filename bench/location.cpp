// The benchmark's folders and their reset between rounds (see location.h).
#include "location.h"

#include <fcntl.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "archive/slots.h"
#include "files/files.h"
#include "patcher/patch_exe.h"
#include "process.h"

namespace starcz::bench {
namespace {

// Without this option copy_file fails on a target that exists, and from the second reset on
// star.dat, star.exe and the peer's archive are already there.
constexpr auto kReplace = fs::copy_options::overwrite_existing;
const char* const kExtraFiles[] = {"sound.bat", "cti_mne.txt", "config.bsp", "svitek.txt"};
const char* const kDropCaches = "/proc/sys/vm/drop_caches";

// A stream that failed to open also fails the write, so the one check at the end reports both
// cases.
void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Binary mode and the stream buffer iterator keep each byte as stored, line ends and blanks
// included, which the comparisons in the check methods need.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// remove_all accepts a path that does not exist, so this works for the first round as well as for
// later ones.
void fresh_folder(const fs::path& path) {
  fs::remove_all(path);
  fs::create_directories(path);
}

}  // namespace

// Builds the unchanging copies under master() and the fixed part of the package. The game folder
// gets no star.dat or star.exe here and the package no data folder, so reset() has to run before
// the first install or peer run.
Location::Location(const fs::path& root, const Workload& w, const fs::path& cli, const std::string& cli_name,
                   const fs::path& baseline)
    : root_(root), cli_name_(cli_name) {
  fresh_folder(root_);
  for (const fs::path& p : {master() / "translated", master() / "originals", all_files(), pkg() / "alone",
                            game() / "data", peer_data()}) {
    fs::create_directories(p);
  }
  write_file(master() / "star.dat", w.archive);
  write_file(original_exe(), w.exe);
  // w.translated runs parallel to w.entries: index k says whether entry k ships a translation.
  // Each entry lands once in all_files(), translated or original, and its name goes to exactly one
  // of translated_ and extracted_.
  for (std::size_t k = 0; k < w.entries.size(); ++k) {
    const Entry& e = w.entries[k];
    write_file(master() / "originals" / e.name, e.content);
    if (w.translated[k]) {
      const std::string text = translated(e.content);
      write_file(master() / "translated" / e.name, text);
      write_file(all_files() / e.name, text);
      translated_.push_back(e.name);
    } else {
      write_file(all_files() / e.name, e.content);
      extracted_.push_back(e.name);
    }
  }
  // The placeholder is an empty file, added when the workload has fewer entries than kSlotCount.
  // Being listed in translated_, it is copied by reset() and expected by check_package() like the
  // real translations.
  if (w.entries.size() < static_cast<std::size_t>(kSlotCount)) {
    write_file(master() / "translated" / kPlaceholderName, "");
    translated_.push_back(kPlaceholderName);
  }
  // Has to follow the loop that fills originals. With -C and "." the tar stores names relative to
  // that folder, not paths of this location.
  time_command({"tar", "-cf", entries_tar().string(), "-C", (master() / "originals").string(), "."});

  write_file(pkg() / "alone" / "star.txt", w.patch_list);
  for (const char* name : kExtraFiles)
    write_file(pkg() / "alone" / name, std::string("extra ") + name + "\r\n");
  fs::copy_file(cli, installer(), kReplace);
  if (!baseline.empty()) fs::copy_file(baseline, baseline_installer(), kReplace);

  // The executable as the install leaves it, and xdelta3's way to the same bytes.
  const fs::path patched = master() / "patched.exe";
  write_file(patched, w.exe);
  // Patches the copy of the original in place, after the package's alone folder has been filled.
  // The result is the reference that both check_install() and check_peer() compare with.
  PatchExe(files::native(), patched.string(), pkg().string() + "/");
  time_command({"xdelta3", "-e", "-f", "-s", original_exe().string(), patched.string(), delta().string()});
}

void Location::reset() const {
  fs::copy_file(master() / "star.dat", game() / "data" / "star.dat", kReplace);
  fs::copy_file(original_exe(), game() / "star.exe", kReplace);
  // The folder must be emptied and not just refilled: files left by a run would remain, and the
  // copies below, made without kReplace, would throw on names already there.
  fresh_folder(pkg() / "data");
  fresh_folder(peer_data());
  for (const std::string& name : translated_) {
    fs::copy_file(master() / "translated" / name, pkg() / "data" / name);
    fs::copy_file(master() / "translated" / name, peer_data() / name);
  }
  // The peer's rename and tar -cf replace an old archive, as the install does.
  fs::copy_file(master() / "star.dat", peer_archive(), kReplace);
  // remove only returns false when there is no such file, so the first round passes too.
  fs::remove(peer_exe());
  // Comes last because it covers only what has been written before it.
  sync_file_system(root_);
}

void Location::check_install(const Workload& w) const {
  // An empty w.rebuilt means there is no expected archive to compare with; the executable is
  // checked in either case.
  if (!w.rebuilt.empty() && read_file(game() / "data" / "star.dat") != w.rebuilt)
    throw std::runtime_error("the rebuilt archive differs");
  if (read_file(game() / "star.exe") != read_file(master() / "patched.exe")) {
    throw std::runtime_error("the patched star.exe differs");
  }
}

// The two files are joined without a mark between them, the archive first. That is enough to
// compare one install with another, not to take the two apart again.
std::string Location::installed() const {
  return read_file(game() / "data" / "star.dat") + read_file(game() / "star.exe");
}

void Location::check_peer() const {
  if (read_file(peer_exe()) != read_file(master() / "patched.exe")) {
    throw std::runtime_error("xdelta3 made another executable");
  }
}

void Location::check_package() const {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(pkg() / "data")) {
    names.push_back(e.path().filename().string());
  }
  // Directory iteration has no set order, so both name lists are sorted before they are compared.
  // The contents are read only once the names agree.
  std::sort(names.begin(), names.end());
  std::vector<std::string> shipped = translated_;
  std::sort(shipped.begin(), shipped.end());
  if (names != shipped)
    throw std::runtime_error("the package's data folder holds other files than it shipped");
  for (const std::string& name : shipped) {
    if (read_file(pkg() / "data" / name) != read_file(master() / "translated" / name)) {
      throw std::runtime_error("the package's " + name + " changed");
    }
  }
}

void sync_file_system(const fs::path& path) {
  // syncfs takes any descriptor on the file system and flushes all of it; O_DIRECTORY makes the
  // open fail unless path is a folder.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::syncfs(fd) != 0) throw std::runtime_error("cannot sync " + path.string());
  ::close(fd);
}

std::string why_caches_stay() {
  if (::geteuid() != 0) return "not root: only root may drop the page cache";
  // Opening for writing tests the permission without dropping anything, as nothing is written.
  const int fd = ::open(kDropCaches, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return std::string(kDropCaches) + " cannot be written";
  ::close(fd);
  return "";
}

void drop_caches() {
  ::sync();
  // The kernel frees only clean pages, hence the sync before this; pages still waiting to be
  // written would stay in the cache.
  const int fd = ::open(kDropCaches, O_WRONLY | O_CLOEXEC);
  const bool dropped = fd >= 0 && ::write(fd, "3", 1) == 1;
  if (fd >= 0) ::close(fd);
  if (!dropped) throw std::runtime_error(std::string("cannot write ") + kDropCaches);
}

std::string file_system_name(const fs::path& path) {
  struct statfs info {};
  if (::statfs(path.c_str(), &info) != 0) return "?";
  // The cast gives f_type, whose type differs between platforms, the same unsigned form as the
  // constants. A type not in the list comes back in hex, so 0x6969 reads "fs 0x6969".
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53: return "ext2/3/4";
    case 0x01021994: return "tmpfs";
    case 0x58465342: return "xfs";
    case 0x9123683E: return "btrfs";
    default: {
      char hex[32];
      std::snprintf(hex, sizeof hex, "fs 0x%lx", static_cast<unsigned long>(info.f_type));
      return hex;
    }
  }
}

}  // namespace starcz::bench
