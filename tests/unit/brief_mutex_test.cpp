// The brief mutex keeps others out like any mutex, whether a thread gets it
// while trying or only after it went to sleep: here the holders sometimes
// keep it far longer than the tries last.
#include "concurrency/brief_mutex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace starcz {
namespace {

TEST(BriefMutex, OneHolderAtATime) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  BriefMutex mutex;
  long count = 0;
  int inside = 0;
  bool overlapped = false;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        const std::lock_guard<BriefMutex> lock(mutex);
        overlapped = overlapped || ++inside != 1;
        ++count;
        if (i % 5000 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        --inside;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(count, long{kThreads} * kRounds);
  EXPECT_FALSE(overlapped);
}

}  // namespace
}  // namespace starcz
