#pragma once
#include <cstdint>

// One millisecond tick clock for the whole game. It wraps after ~49 days like
// the system tick count it stands in for, so differences go through TickDelta.
uint32_t GetTickCount();
void SleepMs(uint32_t ms);
// later - earlier, correct across one wrap of the 32-bit counter.
inline int32_t TickDelta(uint32_t later, uint32_t earlier) {
  return static_cast<int32_t>(later - earlier);
}
