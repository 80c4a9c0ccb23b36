// The progress bar as the archive stages see it.
#pragma once

namespace starcz {

class Progress {
 public:
  virtual ~Progress() = default;
  virtual void set_progress_max(int max) = 0;
  virtual int progress_max() const = 0;
  virtual void set_progress_position(int position) = 0;
};

}  // namespace starcz
