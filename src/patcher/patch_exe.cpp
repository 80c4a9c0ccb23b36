// Applies the patch list to the executable in place, one window of the
// executable at a time: the list is read once for each window that patches
// reach, and each pass applies the parts of the patches inside its window.
// Each byte sees the patches in list order, so what ends up on disk and
// which error stops the run are those of a byte-by-byte read-compare-write
// walk over each patch's range.
#include "patcher/patch_exe.h"

#include <cstdint>
#include <exception>
#include <limits>
#include <vector>

#include "archive/names.h"
#include "files/files.h"
#include "patcher/exe_window.h"
#include "patcher/patch_apply.h"
#include "patcher/patch_list.h"

namespace starcz {
namespace {

// Where the walk stops: the first pass finds the patch that fails; the
// later passes apply the patches before it (and of a patch running over
// the end, its bytes before the end) and no more.
struct Stop {
  std::int64_t patch = std::numeric_limits<std::int64_t>::max();
  bool partly_applied = false;
  std::exception_ptr failure;
};

class Walk {
 public:
  Walk(files::File& exe, files::File& list, const PatchBuffers& buffers)
      : exe_(exe),
        list_(list),
        buffers_(buffers),
        size_(exe.size()),
        window_(exe, size_, buffers.exe_window, buffers.exe_block),
        touched_(static_cast<std::size_t>(size_ / window_size()) + 1, false) {}

  void run() {
    for (std::size_t w = 0; w < touched_.size(); ++w) {
      if (w > 0 && !touched_[w]) continue;
      window_.move_to(static_cast<std::int64_t>(w) * window_size());
      try {
        if (w > 0) list_.seek(0);
        pass(w == 0);
      } catch (...) {
        // The changes before the failure stay. Should their write fail,
        // that error comes first, as it would have in a byte-by-byte walk.
        window_.flush();
        throw;
      }
      window_.flush();
    }
    if (stop_.failure) std::rethrow_exception(stop_.failure);
  }

 private:
  std::int64_t window_size() const {
    return static_cast<std::int64_t>(std::max<std::size_t>(buffers_.exe_window, 1));
  }

  void pass(bool first) {
    PatchListReader reader(list_, buffers_.list_buffer);
    for (std::int64_t k = 0; k <= stop_.patch && !reader.at_end(); ++k) {
      if (k == stop_.patch && !stop_.partly_applied) return;
      if (first) {
        try {
          reader.next(patch_);
          // Setting the executable's position before its first byte fails, also
          // for an empty replacement: the error and its code are the file layer's.
          if (patch_.position < 1) exe_.seek(std::int64_t{patch_.position} - 1);
        } catch (...) {
          stop_ = {k, false, std::current_exception()};
          return;
        }
      } else {
        reader.next(patch_, window_.start(), window_.end());
      }
      const std::int64_t start = std::int64_t{patch_.position} - 1;
      const std::int64_t end = start + static_cast<std::int64_t>(patch_.replacement.size());
      if (first && end > size_ && !patch_.replacement.empty()) {
        stop_ = {k, true, std::make_exception_ptr(EInOutError(kReadBeyondEnd, exe_.path()))};
      }
      const std::int64_t reach = std::min(end, size_);
      apply_patch(window_, patch_, reach);
      if (first && start < reach) {
        for (std::int64_t w = start / window_size(); w <= (reach - 1) / window_size(); ++w) {
          touched_[static_cast<std::size_t>(w)] = true;
        }
      }
    }
  }

  files::File& exe_;
  files::File& list_;
  const PatchBuffers& buffers_;
  std::int64_t size_;
  ExeWindow window_;
  std::vector<bool> touched_;  // the windows that patches before the stop reach
  Stop stop_;
  Patch patch_;  // its texts keep their room from patch to patch
};

}  // namespace

void PatchExe(files::FileSystem& fs, const std::string& exePath, const std::string& installerDir,
              const PatchBuffers& buffers) {
  files::File exe = fs.open(exePath);  // first, so its failures come before the list's
  files::File list = fs.open_text(installerDir + kPackageAloneFolder + kPatchListName);
  Walk(exe, list, buffers).run();
  exe.close();
  list.close();
}

}  // namespace starcz
