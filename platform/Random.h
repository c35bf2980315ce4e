#pragma once

// The game's random numbers: the classic C library generator with its
// 0..32767 range, so that effects and data choices keep their distribution.
// Game code calls these, never rand().
constexpr int kRandMax = 32767;
int Rand();
void SRand(unsigned seed);
