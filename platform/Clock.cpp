/*
 * Provides millisecond ticks and a blocking sleep.
 */
#include "platform/Clock.h"

#include <chrono>
#include <thread>

uint32_t GetTickCount() {
  using namespace std::chrono;
  // The 32-bit count wraps after about 49.7 days, so measure spans by unsigned subtraction.
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SleepMs(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
