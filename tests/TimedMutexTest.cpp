#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/TimedMutex.h"

namespace {

// A plain counter guarded only by the mutex: a lost update shows in the
// total, and under ThreadSanitizer a lock the sanitizer cannot see shows as
// a race on the counter.
TEST(TimedMutex, ExcludesAndIsSeenAsALock) {
  TimedMutex mutex;
  long counter = 0;
  constexpr int kRounds = 20000;
  auto work = [&](bool tries) {
    for (int i = 0; i < kRounds; ++i) {
      if (tries) {
        while (!mutex.TryLockOnce()) {
        }
        ++counter;
        mutex.Unlock();
      } else {
        std::lock_guard<TimedMutex> lock(mutex);
        ++counter;
      }
    }
  };
  std::thread a(work, false), b(work, true);
  work(false);
  a.join();
  b.join();
  EXPECT_EQ(counter, 3L * kRounds);
}

// One try gives up while another thread holds the mutex, and owns it once
// that thread lets go.
TEST(TimedMutex, OneTryGivesUpWhileHeld) {
  TimedMutex mutex;
  std::atomic<int> phase{0};
  std::thread holder([&] {
    mutex.Lock();
    phase.store(1);
    while (phase.load() != 2) std::this_thread::yield();
    mutex.Unlock();
    phase.store(3);
  });
  while (phase.load() != 1) std::this_thread::yield();
  EXPECT_FALSE(mutex.TryLockOnce());
  phase.store(2);
  while (phase.load() != 3) std::this_thread::yield();
  EXPECT_TRUE(mutex.TryLockOnce());
  mutex.Unlock();
  holder.join();
}

}  // namespace
