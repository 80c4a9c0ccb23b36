// Jobs run side by side whose results are taken one by one in their order,
// so that what the caller does with them (progress, the failure that stops a
// run, what it leaves behind) is what running them one after the other does.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace starcz {

template <typename Result>
class JobsInOrder {
 public:
  // run(k, worker) does job k on worker `worker` (0 up to the workers - 1).
  JobsInOrder(std::size_t count, std::function<Result(std::size_t, int)> run)
      : run_(std::move(run)), slots_(count) {}
  ~JobsInOrder() { stop(); }
  JobsInOrder(const JobsInOrder&) = delete;
  JobsInOrder& operator=(const JobsInOrder&) = delete;

  // With 2 or more workers, threads take the jobs in order as they get free;
  // with fewer, take(k) runs job k itself, on worker 0. `ahead` (1 or more)
  // bounds how far the workers run ahead of take(): job k starts only once
  // job k - ahead is taken, as where each result holds something open.
  void start(int workers, std::size_t ahead = std::numeric_limits<std::size_t>::max()) {
    ahead_ = std::max<std::size_t>(ahead, 1);
    for (int w = 0; workers > 1 && w < workers; ++w) threads_.emplace_back([this, w] { work(w); });
  }

  // Job k's result, once it is done; its failure is thrown here. Taken in
  // order, each once.
  Result take(std::size_t k) {
    if (threads_.empty()) return run_(k, 0);
    std::unique_lock<std::mutex> lock(mutex_);
    if (!slots_[k].finished) {
      // Woken once for a few jobs, not once for each: those that may start,
      // with every held-back worker let go to see whether it may.
      if (waiting_ > 0) room_.notify_all();
      wanted_ = {k, std::min(k + std::min(ahead_, kWakeEvery), slots_.size())};
      done_.wait(lock, [&] { return finished(wanted_); });
      wanted_ = {};
    }
    taken_ = k + 1;
    // Held-back workers are woken once for half the bound, not for each job.
    const bool wake = waiting_ > 0 && taken_ % std::max<std::size_t>(ahead_ / 2, 1) == 0;
    std::exception_ptr failure = slots_[k].failure;
    Result result = std::move(slots_[k].result);
    lock.unlock();
    if (wake) room_.notify_all();
    if (failure) std::rethrow_exception(failure);
    return result;
  }

  // No job starts any more; the ones running finish.
  void stop() {
    {
      // Under the lock: a worker waiting for room sees it.
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    room_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

  // After stop(): each job after k that the workers finished without a
  // failure, with its result, for the caller to undo.
  template <typename Undo>
  void each_done_after(std::size_t k, Undo undo) {
    for (std::size_t j = k + 1; j < slots_.size(); ++j) {
      if (slots_[j].finished && !slots_[j].failure) undo(j, slots_[j].result);
    }
  }

 private:
  static constexpr std::size_t kWakeEvery = 8;

  struct Slot {
    bool finished = false;
    Result result{};
    std::exception_ptr failure;
  };

  void work(int worker) {
    for (std::size_t k; !stopping_ && (k = next_.fetch_add(1)) < slots_.size();) {
      if (ahead_ < slots_.size()) {
        std::unique_lock<std::mutex> lock(mutex_);
        ++waiting_;
        room_.wait(lock, [&] { return stopping_ || k < taken_ + ahead_; });
        --waiting_;
        if (stopping_) break;
      }
      Slot s;
      try {
        s.result = run_(k, worker);
      } catch (...) {
        s.failure = std::current_exception();
      }
      s.finished = true;
      bool wake = false;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        slots_[k] = std::move(s);
        wake = wanted_.first < wanted_.second && finished(wanted_);
      }
      if (wake) done_.notify_one();
    }
  }

  // Every job of [first, second) is done.
  bool finished(std::pair<std::size_t, std::size_t> jobs) const {
    for (std::size_t j = jobs.first; j < jobs.second; ++j) {
      if (!slots_[j].finished) return false;
    }
    return true;
  }

  std::function<Result(std::size_t, int)> run_;
  std::vector<Slot> slots_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable done_;
  std::condition_variable room_;  // for workers waiting on `ahead`
  std::size_t ahead_ = std::numeric_limits<std::size_t>::max();
  std::size_t taken_ = 0;                       // the jobs before it are taken
  int waiting_ = 0;                             // workers held back by `ahead`
  std::pair<std::size_t, std::size_t> wanted_;  // the jobs take() waits for; empty when it does not
  std::vector<std::thread> threads_;
};

}  // namespace starcz
