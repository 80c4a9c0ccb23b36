// What tells one game file from another: its size and SHA-256. The size
// alone tells most editions apart and costs no read; the digest is the proof.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/files.h"

namespace starcz {

struct Fingerprint {
  std::int64_t size = 0;
  std::string sha256;  // 64 lower-case hex digits
  friend bool operator==(const Fingerprint&, const Fingerprint&) = default;
};

// The file read through the file layer, read-only and shared; its errors
// come as the layer's EInOutError.
Fingerprint fingerprint_of(files::FileSystem& fs, const std::string& path);
// The same of an open file, read from its start through this one handle
// (so that the bytes looked at are the bytes a run works on); positioned
// reads, so that another thread may share the handle.
Fingerprint fingerprint_of_open(files::File& file);
Fingerprint fingerprint_of_bytes(std::string_view bytes);

// The first 8 hex digits of the digest: enough for a person to tell versions apart.
std::string short_id(const Fingerprint& fingerprint);

}  // namespace starcz
