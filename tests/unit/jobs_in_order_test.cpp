// Jobs side by side, results in order: with one worker and with four, every
// result comes in the jobs' order, a failure at job k is thrown when k is
// taken and never earlier, and what ran after it is offered for undoing.
#include "concurrency/jobs_in_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace starcz {
namespace {

TEST(JobsInOrder, ResultsComeInOrderAndAFailureStopsThemAtItsJob) {
  constexpr std::size_t kJobs = 40;
  const struct {
    int workers;
    long fail_at;  // -1: none
  } cases[] = {{1, -1}, {4, -1}, {1, 0}, {4, 0}, {1, 17}, {4, 17}, {4, kJobs - 1}};
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.workers) + " workers, failing at " + std::to_string(c.fail_at);
    std::atomic<int> bad_worker{0};
    std::vector<std::atomic<bool>> ran(kJobs);
    JobsInOrder<std::size_t> jobs(kJobs, [&](std::size_t k, int worker) {
      if (worker < 0 || worker >= c.workers) ++bad_worker;
      ran[k] = true;
      if (static_cast<long>(k) == c.fail_at) throw std::runtime_error("job " + std::to_string(k));
      return k * k;
    });
    jobs.start(c.workers);
    std::vector<std::size_t> taken;
    std::string failure;
    std::size_t k = 0;
    try {
      for (; k < kJobs; ++k) taken.push_back(jobs.take(k));
    } catch (const std::runtime_error& e) {
      failure = e.what();
    }
    jobs.stop();
    std::set<std::size_t> undone;
    jobs.each_done_after(k, [&](std::size_t j, std::size_t result) {
      EXPECT_EQ(result, j * j) << what;
      undone.insert(j);
    });

    const std::size_t reached = c.fail_at < 0 ? kJobs : static_cast<std::size_t>(c.fail_at);
    ASSERT_EQ(taken.size(), reached) << what;
    for (std::size_t j = 0; j < taken.size(); ++j) EXPECT_EQ(taken[j], j * j) << what;
    EXPECT_EQ(failure, c.fail_at < 0 ? "" : "job " + std::to_string(c.fail_at)) << what;
    EXPECT_EQ(bad_worker, 0) << what;
    for (std::size_t j = reached + 1; j < kJobs; ++j) {
      if (c.workers == 1) {
        EXPECT_FALSE(ran[j]) << what << ": job " << j << " ran after the failure";
      }
      if (!ran[j]) {
        EXPECT_EQ(undone.count(j), 0u) << what << ": job " << j << " never ran";
      }
    }
    if (c.workers == 1) {
      EXPECT_TRUE(undone.empty()) << what;
    }
  }
}

// Jobs that finish while take() is about to wait, over and over: a lost
// wake-up would hang here. Some jobs take a moment, so that take() also
// waits for a job in the middle of its group.
TEST(JobsInOrder, QuickJobsNeverLeaveTheReaderWaiting) {
  constexpr std::size_t kJobs = 50000;
  JobsInOrder<std::size_t> jobs(kJobs, [](std::size_t k, int) {
    if (k % 997 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
    return k;
  });
  jobs.start(4);
  std::size_t sum = 0;
  for (std::size_t k = 0; k < kJobs; ++k) sum += jobs.take(k);
  jobs.stop();
  EXPECT_EQ(sum, kJobs * (kJobs - 1) / 2);
}

// With a bound on how far the workers run ahead, job k starts only once job
// k - ahead is taken; the bound never leaves the reader waiting, also when it
// is below the few jobs the reader waits for at once, and a stop wakes the
// workers it holds back.
TEST(JobsInOrder, WorkersRunNoFurtherAheadThanAllowed) {
  constexpr std::size_t kJobs = 2000;
  for (const std::size_t ahead : {1, 2, 3, 4, 5, 9, 13, 16, 64}) {
    std::atomic<std::size_t> taken{0};  // the jobs before it are taken; lags take() by at most one
    std::atomic<std::size_t> furthest{0};
    JobsInOrder<std::size_t> jobs(kJobs, [&](std::size_t k, int) {
      const std::size_t lead = k - std::min(k, taken.load());
      for (std::size_t was = furthest.load(); lead > was && !furthest.compare_exchange_weak(was, lead);) {
      }
      return k;
    });
    jobs.start(4, ahead);
    std::size_t sum = 0;
    for (std::size_t k = 0; k < kJobs; ++k) {
      sum += jobs.take(k);
      taken = k + 1;
    }
    jobs.stop();
    EXPECT_EQ(sum, kJobs * (kJobs - 1) / 2);
    EXPECT_LE(furthest.load(), ahead) << "ahead " << ahead;
  }
  // Stopped half-way, with workers held back.
  JobsInOrder<int> jobs(kJobs, [](std::size_t, int) { return 1; });
  jobs.start(4, 2);
  EXPECT_EQ(jobs.take(0), 1);
  jobs.stop();
}

}  // namespace
}  // namespace starcz
