// What tells one game file from another: its size and SHA-256. The size
// alone tells most editions apart and costs no read; the digest is the proof.
// Beside the digest of the whole file (as sha256sum prints it), the digest
// of its pieces: SHA-256 runs through a file in order on one core, while the
// pieces' digests are taken on all cores at once, so the installer's look at
// a game costs a fraction of the whole digest's time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "digest/sha256.h"
#include "files/files.h"

namespace starcz {

// A file's pieces: its bytes cut every kPieceSize bytes, the last shorter.
inline constexpr std::size_t kPieceSize = 256 * 1024;

struct Fingerprint {
  std::int64_t size = 0;
  // 64 lower-case hex digits each; empty where not taken (or not listed).
  std::string sha256;  // of the whole file
  // Of the pieces: the SHA-256 of the text that `sha256sum` prints of each
  // piece in order, the 64 digits and a line feed per piece.
  std::string pieces;
  // The same fields: the same_file() below tells whether two are one file.
  friend bool operator==(const Fingerprint&, const Fingerprint&) = default;
};

// Whether the two are of the same bytes: the same size and a digest both
// hold the same, the pieces' where both have them. False where they share none.
bool same_file(const Fingerprint& a, const Fingerprint& b);

// What to take of a file.
struct Digests {
  bool whole = true;
  bool pieces = true;
  // The pieces on all the processor's cores, where the file layer lets
  // threads read a file side by side (not under the counting test layers).
  bool side_by_side = false;
};

// Enough to hold a file against each of `listed` (same_file): the pieces
// alone where every one has them, else the whole digest too.
Digests digests_to_tell(const std::vector<const Fingerprint*>& listed, bool side_by_side);

// The file read through the file layer, read-only and shared; its errors
// come as the layer's EInOutError.
Fingerprint fingerprint_of(files::FileSystem& fs, const std::string& path, Digests what = {});
// The same of an open file, read from its start through this one handle
// (so that the bytes looked at are the bytes a run works on); positioned
// reads, so that other threads may share the handle.
Fingerprint fingerprint_of_open(files::File& file, Digests what = {});
Fingerprint fingerprint_of_bytes(std::string_view bytes, Digests what = {});

// Whether the file at path, or the bytes, are the listed file: the size
// asked first (a missing file is not it), then the digest the listing has,
// on all cores where the file layer lets threads read side by side.
bool file_is(files::FileSystem& fs, const std::string& path, const Fingerprint& listed);
bool bytes_are(std::string_view bytes, const Fingerprint& listed);

// Several at once, the pieces of all those taken on all cores shared out
// among the cores as one list: the look at a game takes star.exe and
// star.dat so. Each is an open file (read as fingerprint_of_open reads it)
// or, where `file` is null, bytes in memory.
struct ToFingerprint {
  files::File* file = nullptr;
  std::string_view bytes;
  Digests what;
};
std::vector<Fingerprint> fingerprints_of(const std::vector<ToFingerprint>& sources);

// Both digests of bytes given in order, in any split: what reads a file
// for another purpose too (a copy) takes its fingerprint along. finish()
// once, after the last add().
class FingerprintInOrder {
 public:
  explicit FingerprintInOrder(Digests what = {}) : what_(what) {}
  void add(const void* data, std::size_t size);
  Fingerprint finish();

 private:
  Digests what_;
  Sha256 whole_, piece_;
  std::vector<Sha256Digest> pieces_;
  std::size_t in_piece_ = 0;
  std::int64_t size_ = 0;
};

// The first 8 hex digits of the whole digest: enough for a person to tell
// versions apart.
std::string short_id(const Fingerprint& fingerprint);

}  // namespace starcz
