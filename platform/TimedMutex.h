#pragma once
#include <chrono>
#include <mutex>

// A mutex taken by waiting 5 ms at a time, as the frame mailbox expects; the
// waits give a caller the chance to notice a stop request between tries.
class TimedMutex {
 public:
  static constexpr int kWaitMs = 5;
  // Waits until the mutex is owned.
  void Lock() {
    while (!mutex_.try_lock_for(std::chrono::milliseconds(kWaitMs))) {
    }
  }
  // One 5 ms wait; true when the mutex is now owned.
  bool TryLockOnce() { return mutex_.try_lock_for(std::chrono::milliseconds(kWaitMs)); }
  void Unlock() { mutex_.unlock(); }
  // BasicLockable, for std::lock_guard.
  void lock() { Lock(); }
  void unlock() { Unlock(); }

 private:
  std::timed_mutex mutex_;
};
