#pragma once
#include <chrono>
#include <mutex>
#include <thread>

// A mutex taken by waiting 5 ms at a time, as the frame mailbox expects; the
// waits give a caller the chance to notice a stop request between tries.
// Built on a plain mutex tried in a short loop rather than a timed mutex:
// the thread sanitizer cannot see a timed lock, so races behind it would go
// unchecked.
class TimedMutex {
 public:
  static constexpr int kWaitMs = 5;
  // Waits until the mutex is owned. No overall time-out, so this is the same
  // as 5 ms tries in a loop, but it sleeps in the mutex instead of polling.
  void Lock() { mutex_.lock(); }
  // One 5 ms wait; true when the mutex is now owned.
  bool TryLockOnce() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(kWaitMs);
    for (;;) {
      if (mutex_.try_lock()) return true;
      if (Clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }
  void Unlock() { mutex_.unlock(); }
  // BasicLockable, for std::lock_guard.
  void lock() { Lock(); }
  void unlock() { Unlock(); }

 private:
  std::mutex mutex_;
};
