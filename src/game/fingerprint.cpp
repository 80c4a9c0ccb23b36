#include "game/fingerprint.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "digest/sha256.h"
#include "files/path_pieces.h"

namespace starcz {
namespace {

// Reads in order: large enough that the calls cost nothing beside the
// hashing, small enough to stay in the cache the hashing reads from.
constexpr std::size_t kBlock = 1024 * 1024;
// Reads of a piece on each core: on the thread's stack.
constexpr std::size_t kRead = 64 * 1024;

std::string pieces_digest(const std::vector<Sha256Digest>& digests) {
  Sha256 sha;
  for (const Sha256Digest& d : digests) {
    const std::string line = to_hex(d) + "\n";
    sha.add(line.data(), line.size());
  }
  return to_hex(sha.finish());
}

// job(k) for k below count, on as many threads as the processor has cores
// (this one among them). The first failure is passed on once all stopped.
void on_all_cores(std::size_t count, const std::function<void(std::size_t)>& job) {
  std::atomic<std::size_t> next{0};
  std::mutex failure_mutex;
  std::exception_ptr failure;
  const auto work = [&] {
    for (std::size_t k; (k = next.fetch_add(1)) < count;) {
      try {
        job(k);
      } catch (...) {
        const std::lock_guard lock(failure_mutex);
        if (!failure) failure = std::current_exception();
        next = count;
      }
    }
  };
  const std::size_t cores = std::max(1U, std::thread::hardware_concurrency());
  std::vector<std::thread> helpers;
  try {
    for (std::size_t i = 1; i < std::min(cores, count); ++i) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // fewer threads than asked for: those there do the work
  }
  work();
  for (std::thread& t : helpers) t.join();
  if (failure) std::rethrow_exception(failure);
}

// One pass in order: size and digests of the same bytes, those read.
Fingerprint in_order(const ToFingerprint& source) {
  FingerprintInOrder result(source.what);
  if (!source.file) {
    result.add(source.bytes.data(), source.bytes.size());
    return result.finish();
  }
  const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(kBlock);
  std::int64_t at = 0;
  while (const std::size_t n = source.file->read_some_at(buffer.get(), kBlock, at)) {
    result.add(buffer.get(), n);
    at += static_cast<std::int64_t>(n);
  }
  return result.finish();
}

// A piece read whole; false where the file ended before it did.
bool piece_of(files::File& file, std::int64_t start, std::int64_t end, Sha256& sha) {
  unsigned char buffer[kRead];
  for (std::int64_t at = start; at < end;) {
    const std::size_t n =
        file.read_some_at(buffer, static_cast<std::size_t>(std::min<std::int64_t>(end - at, kRead)), at);
    if (n == 0) return false;
    sha.add(buffer, n);
    at += static_cast<std::int64_t>(n);
  }
  return true;
}

bool by_pieces_alone(const ToFingerprint& source) {
  return !source.what.whole && source.what.pieces && source.what.side_by_side;
}

}  // namespace

void FingerprintInOrder::add(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  size_ += static_cast<std::int64_t>(size);
  if (what_.whole) whole_.add(bytes, size);
  while (what_.pieces && size > 0) {
    const std::size_t n = std::min(size, kPieceSize - in_piece_);
    piece_.add(bytes, n);
    bytes += n;
    size -= n;
    in_piece_ += n;
    if (in_piece_ == kPieceSize) {
      pieces_.push_back(piece_.finish());
      in_piece_ = 0;
    }
  }
}

Fingerprint FingerprintInOrder::finish() {
  Fingerprint result{size_, "", ""};
  if (what_.whole) result.sha256 = to_hex(whole_.finish());
  if (what_.pieces) {
    if (in_piece_ > 0) pieces_.push_back(piece_.finish());
    result.pieces = pieces_digest(pieces_);
  }
  return result;
}

bool same_file(const Fingerprint& a, const Fingerprint& b) {
  if (a.size != b.size) return false;
  if (!a.pieces.empty() && !b.pieces.empty()) return a.pieces == b.pieces;
  return !a.sha256.empty() && a.sha256 == b.sha256;
}

Digests digests_to_tell(const std::vector<const Fingerprint*>& listed, bool side_by_side) {
  const bool all_pieces =
      std::all_of(listed.begin(), listed.end(), [](const Fingerprint* f) { return !f->pieces.empty(); });
  return {!all_pieces, true, side_by_side};
}

Fingerprint fingerprint_of(files::FileSystem& fs, const std::string& path, Digests what) {
  files::File file = fs.open_text(path);
  Fingerprint result = fingerprint_of_open(file, what);
  file.close();
  return result;
}

Fingerprint fingerprint_of_open(files::File& file, Digests what) {
  return fingerprints_of({{&file, {}, what}}).front();
}

Fingerprint fingerprint_of_bytes(std::string_view bytes, Digests what) {
  return fingerprints_of({{nullptr, bytes, what}}).front();
}

bool file_is(files::FileSystem& fs, const std::string& path, const Fingerprint& listed) {
  if (fs.file_size(path) != listed.size) return false;
  const bool side_by_side = fs.writes_side_by_side(files::folder_of(path));
  return same_file(fingerprint_of(fs, path, digests_to_tell({&listed}, side_by_side)), listed);
}

bool bytes_are(std::string_view bytes, const Fingerprint& listed) {
  // In memory: on all cores, whatever the file layer.
  return static_cast<std::int64_t>(bytes.size()) == listed.size &&
         same_file(fingerprint_of_bytes(bytes, digests_to_tell({&listed}, true)), listed);
}

std::vector<Fingerprint> fingerprints_of(const std::vector<ToFingerprint>& sources) {
  std::vector<Fingerprint> results(sources.size());
  // The pieces of all the sources taken on all cores are one list of jobs.
  struct Job {
    std::size_t source;
    std::int64_t start, end;
  };
  std::vector<Job> jobs;
  std::vector<std::int64_t> sizes(sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const ToFingerprint& source = sources[i];
    // The whole digest is one pass in order; taken, it takes the pieces along.
    if (!by_pieces_alone(source)) {
      results[i] = in_order(source);
      continue;
    }
    sizes[i] = source.file ? source.file->size() : static_cast<std::int64_t>(source.bytes.size());
    for (std::int64_t at = 0; at < sizes[i]; at += static_cast<std::int64_t>(kPieceSize)) {
      jobs.push_back({i, at, std::min(sizes[i], at + static_cast<std::int64_t>(kPieceSize))});
    }
  }
  std::vector<Sha256Digest> digests(jobs.size());
  const auto cut_short = std::make_unique<std::atomic<bool>[]>(sources.size());
  on_all_cores(jobs.size(), [&](std::size_t k) {
    const Job& job = jobs[k];
    const ToFingerprint& source = sources[job.source];
    Sha256 sha;
    if (!source.file) {
      sha.add(source.bytes.data() + job.start, static_cast<std::size_t>(job.end - job.start));
    } else if (!piece_of(*source.file, job.start, job.end, sha)) {
      cut_short[job.source] = true;
    }
    digests[k] = sha.finish();
  });
  for (std::size_t i = 0, k = 0; i < sources.size(); ++i) {
    if (!by_pieces_alone(sources[i])) continue;
    const std::size_t first = k;
    while (k < jobs.size() && jobs[k].source == i) ++k;
    // A file that changed its size meanwhile: size and digest of the same bytes.
    unsigned char beyond = 0;
    if (sources[i].file && (cut_short[i] || sources[i].file->read_some_at(&beyond, 1, sizes[i]) != 0)) {
      results[i] = in_order(sources[i]);
      continue;
    }
    results[i] = {sizes[i], "",
                  pieces_digest({digests.begin() + static_cast<std::ptrdiff_t>(first),
                                 digests.begin() + static_cast<std::ptrdiff_t>(k)})};
  }
  return results;
}

std::string short_id(const Fingerprint& fingerprint) {
  return fingerprint.sha256.substr(0, 8);
}

}  // namespace starcz
