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

// A bar nobody watches: the runs without a window (the tool's, the
// benchmarks', the fuzzers').
class UnseenProgress final : public Progress {
 public:
  void set_progress_max(int max) override { max_ = max; }
  int progress_max() const override { return max_; }
  void set_progress_position(int) override {}

 private:
  int max_ = 100;
};

}  // namespace starcz
