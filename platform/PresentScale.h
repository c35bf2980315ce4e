#pragma once
#include <cstdint>
#include <vector>

#include "platform/PixelFormat.h"

// Draws a frame into a 32-bit 0x00RRGGBB picture (the window's own pixels)
// at a rectangle, scaled bilinearly, everything outside it black. The
// window shows this picture as it is, so a present is one pass over the
// frame and no renderer copies or converts it again.
class FrameScaler {
 public:
  // (rx, ry, rw, rh) must lie inside the destination of dstW x dstH.
  void Draw(const uint8_t* frame, int pitch, int w, int h, PixelFormat format, uint8_t* dst,
            int dstPitch, int dstW, int dstH, int rx, int ry, int rw, int rh);

 private:
  void Prepare(int w, int h, int rw, int rh);
  const uint32_t* ScaledRow(const uint8_t* frame, int pitch, int w, PixelFormat format, int row);

  int w_ = 0, h_ = 0, rw_ = 0, rh_ = 0;
  // Per output column: the left source column, the one right of it and
  // the right one's weight (0..255); per output row the same for rows.
  std::vector<int> xs_, xs1_, ys_;
  std::vector<uint8_t> xf_, yf_;
  std::vector<int16_t> xw_;  // xf_ per channel, for SIMD
  std::vector<uint32_t> line_;     // one source row as 0x00RRGGBB
  std::vector<uint32_t> rows_[2];  // two source rows scaled across
  int rowOf_[2] = {-1, -1};
  const uint8_t* frameOf_ = nullptr;
};
