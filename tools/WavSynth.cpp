/*
 * Supplies second-order filters and in-place helpers for sample buffers. The factories share
 * Common and divide their coefficients by a0, so Run needs no division. Run keeps two past inputs
 * and outputs, so samples must arrive in order, with one filter per signal.
 */
#include "tools/WavSynth.h"

#include <algorithm>

namespace {

void Common(double hz, double q, double rate, double& cosw, double& alpha) {
  double w = kTwoPi * hz / rate;
  cosw = std::cos(w);
  alpha = std::sin(w) / (2.0 * q);
}

}  // namespace

Biquad Biquad::LowPass(double hz, double q, double rate) {
  double c, a;
  Common(hz, q, rate, c, a);
  Biquad f;
  double a0 = 1 + a;
  f.b0_ = (1 - c) / 2 / a0;
  f.b1_ = (1 - c) / a0;
  f.b2_ = (1 - c) / 2 / a0;
  f.a1_ = -2 * c / a0;
  f.a2_ = (1 - a) / a0;
  return f;
}

Biquad Biquad::HighPass(double hz, double q, double rate) {
  double c, a;
  Common(hz, q, rate, c, a);
  Biquad f;
  double a0 = 1 + a;
  f.b0_ = (1 + c) / 2 / a0;
  // The b terms sum to zero, so a constant offset dies away.
  f.b1_ = -(1 + c) / a0;
  f.b2_ = (1 + c) / 2 / a0;
  f.a1_ = -2 * c / a0;
  f.a2_ = (1 - a) / a0;
  return f;
}

Biquad Biquad::BandPass(double hz, double q, double rate) {
  double c, a;
  Common(hz, q, rate, c, a);
  Biquad f;
  double a0 = 1 + a;
  f.b0_ = a / a0;
  f.b1_ = 0;
  f.b2_ = -a / a0;
  f.a1_ = -2 * c / a0;
  f.a2_ = (1 - a) / a0;
  return f;
}

float Biquad::Run(float x) {
  double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  // Older values move first, or they would be overwritten.
  x2_ = x1_;
  x1_ = x;
  y2_ = y1_;
  y1_ = y;
  return float(y);
}

void FilterLoop(std::vector<float>& loop, Biquad filter) {
  // This pass only settles the filter's state, so the second starts as if the loop were already
  // playing and the seam stays smooth.
  for (float x : loop) filter.Run(x);
  for (float& x : loop) x = filter.Run(x);
}

void Normalize(std::vector<float>& x, float peak) {
  float m = 0.0f;
  for (float v : x) m = std::max(m, std::fabs(v));
  // Silence would divide by zero.
  if (m <= 0.0f) return;
  for (float& v : x) v *= peak / m;
}

void FadeEdges(std::vector<float>& x, int fadeIn, int fadeOut) {
  int n = int(x.size());
  // A fade of 4 scales by 0, 0.25, 0.5, 0.75.
  for (int i = 0; i < fadeIn && i < n; ++i) x[i] *= float(i) / fadeIn;
  for (int i = 0; i < fadeOut && i < n; ++i) x[n - 1 - i] *= float(i) / fadeOut;
}

double LoopFrequency(double wanted, int frames, double rate) {
  // Whole cycles make the loop's ends meet: 100.3 Hz over 22050 frames at 44100 is 50.15 cycles,
  // rounded to 50, giving 100 Hz.
  double cycles = std::max(1.0, std::round(wanted * frames / rate));
  return cycles * rate / frames;
}
