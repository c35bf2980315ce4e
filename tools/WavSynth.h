#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

// Small deterministic building blocks for the demo's synthesised sounds.

constexpr double kTwoPi = 6.283185307179586;

// White noise in [-1, 1] from a fixed-seed generator, so every run writes
// the same bytes.
class SynthNoise {
 public:
  explicit SynthNoise(uint32_t seed) : state_(seed ? seed : 1u) {}
  float Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return float(int32_t(state_)) * (1.0f / 2147483648.0f);
  }

 private:
  uint32_t state_;
};

// A second-order filter (the audio cookbook's low-pass, high-pass and
// band-pass forms).
class Biquad {
 public:
  static Biquad LowPass(double hz, double q, double rate);
  static Biquad HighPass(double hz, double q, double rate);
  static Biquad BandPass(double hz, double q, double rate);
  float Run(float x);

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Runs the filter over a loop twice and keeps the second pass, so that the
// loop's end flows into its start without a click.
void FilterLoop(std::vector<float>& loop, Biquad filter);

// Scales to the given peak (nothing for silence).
void Normalize(std::vector<float>& x, float peak);
// Short linear fades at both ends against clicks of one-shot sounds.
void FadeEdges(std::vector<float>& x, int fadeIn, int fadeOut);
// Frequency that fits a whole number of cycles into `frames` at `rate`.
double LoopFrequency(double wanted, int frames, double rate);
