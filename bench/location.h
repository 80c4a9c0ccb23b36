// One place the benchmark runs in (the disk-backed build folder, a tmpfs): the
// installer's package and game folder, and the same work laid out for the
// peers, put back to its starting state before every round.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "synthetic/workload.h"

namespace starcz::bench {

namespace fs = std::filesystem;

class Location {
 public:
  // Writes the workload under root; the installer is copied in as cli_name,
  // a baseline build (when given) beside it, so both find the same package.
  Location(const fs::path& root, const Workload& w, const fs::path& cli, const std::string& cli_name,
           const fs::path& baseline = {});

  // Ours and the peers' folders as they stand before an install; everything
  // written is then on the disk, so no round pays for the one before.
  void reset() const;
  // Throw unless the last install, or the last peer run, made what it must.
  void check_install(const Workload& w) const;
  void check_peer() const;
  // Throw unless the package's data folder holds what it shipped and nothing
  // else: no run may leave anything of the game there.
  void check_package() const;
  // The game's archive and executable as they stand.
  std::string installed() const;

  const fs::path& root() const { return root_; }
  fs::path installer() const { return pkg() / cli_name_; }
  fs::path baseline_installer() const { return pkg() / (cli_name_ + "-baseline"); }
  fs::path game() const { return root_ / "game"; }
  fs::path pkg() const { return root_ / "pkg"; }
  // The 1242 files as the rebuild reads them.
  fs::path all_files() const { return master() / "files"; }

  // The peers: the game's entries as a tar, the folder holding the
  // translated files, the tar that stands for the old archive, the delta.
  fs::path entries_tar() const { return master() / "entries.tar"; }
  fs::path peer_data() const { return root_ / "peer" / "data"; }
  fs::path peer_archive() const { return root_ / "peer" / "star.tar"; }
  fs::path original_exe() const { return master() / "original.exe"; }
  fs::path delta() const { return master() / "patch.vcdiff"; }
  fs::path peer_exe() const { return root_ / "peer" / "star.exe"; }
  // The names tar extracts: the entries without a translated file.
  const std::vector<std::string>& extracted() const { return extracted_; }

 private:
  fs::path master() const { return root_ / "master"; }

  fs::path root_;
  std::string cli_name_;
  std::vector<std::string> translated_;
  std::vector<std::string> extracted_;
};

// Pushes what was written on the file system of path to the disk.
void sync_file_system(const fs::path& path);
// Why the page cache cannot be dropped here (not root, no such file), or
// empty when it can; then every file written is synced and the cache, the
// dentries and the inodes dropped (sync; echo 3 > /proc/sys/vm/drop_caches).
std::string why_caches_stay();
void drop_caches();
// "ext2/3/4", "tmpfs" or the file system's magic number.
std::string file_system_name(const fs::path& path);

}  // namespace starcz::bench
