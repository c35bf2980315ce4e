/*
 * Advances one shared state by compare-and-swap, so concurrent callers take separate steps; from
 * state 1 the first result is 41.
 */
#include "platform/Random.h"

#include <atomic>

namespace {
std::atomic<unsigned> gRandState{1};
}

int Rand() {
  unsigned s = gRandState.load(std::memory_order_relaxed);
  unsigned next;
  do {
    next = s * 214013u + 2531011u;
  } while (!gRandState.compare_exchange_weak(s, next, std::memory_order_relaxed));
  return static_cast<int>((next >> 16) & 0x7FFF);
}

void SRand(unsigned seed) { gRandState.store(seed, std::memory_order_relaxed); }
