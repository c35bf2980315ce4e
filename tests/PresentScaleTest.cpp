#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/PresentScale.h"

namespace {

struct Picture {
  int w, h;
  std::vector<uint32_t> px;
  Picture(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height), 0xABCDEF) {}
  uint32_t At(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
  uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(px.data()); }
};

int Channel(uint32_t v, int shift) { return int((v >> shift) & 0xFF); }

// At the frame's own size every pixel is widened exactly as UnpackRgb does,
// whatever the frame's format and pitch.
TEST(FrameScaler, AtTheSameSizeEachPixelIsWidened) {
  for (PixelFormat f : {PixelFormat::Rgb565, PixelFormat::Rgb555, PixelFormat::Xrgb8888}) {
    const int w = 37, h = 5, bpp = BytesPerPixel(f), pitch = w * bpp + 6;
    std::vector<uint8_t> frame(size_t(pitch) * h);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 131 + 7);
    Picture out(w, h);
    FrameScaler s;
    s.Draw(frame.data(), pitch, w, h, f, out.Bytes(), w * 4, w, h, 0, 0, w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t raw = 0;
        std::memcpy(&raw, frame.data() + size_t(y) * pitch + size_t(x) * bpp, size_t(bpp));
        ASSERT_EQ(out.At(x, y), UnpackRgb(f, raw)) << int(f) << " at " << x << "," << y;
      }
  }
}

// Scaled up into a wider picture: bars black, flat regions keep their
// colour exactly, and a ramp stays a ramp.
TEST(FrameScaler, ScalesIntoTheRectangleWithBlackAround) {
  const int w = 64, h = 48;
  std::vector<uint32_t> frame(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      frame[size_t(y) * w + x] = x < 32 ? 0x0000FF : uint32_t(0xFF0000 | (y * 5) << 8);
  Picture out(203, 130);
  const int rx = 34, ry = 5, rw = 135, rh = 120;  // 2.1 x 2.5
  FrameScaler s;
  for (int pass = 0; pass < 2; ++pass) {  // the tables of the first pass serve the second
    s.Draw(reinterpret_cast<const uint8_t*>(frame.data()), w * 4, w, h, PixelFormat::Xrgb8888,
           out.Bytes(), out.w * 4, out.w, out.h, rx, ry, rw, rh);
    for (int y = 0; y < out.h; ++y)
      for (int x = 0; x < out.w; ++x)
        if (x < rx || x >= rx + rw || y < ry || y >= ry + rh) ASSERT_EQ(out.At(x, y), 0u);
    for (int y = ry; y < ry + rh; ++y) {
      EXPECT_EQ(out.At(rx, y), 0x0000FFu);
      EXPECT_EQ(out.At(rx + rw / 3, y), 0x0000FFu);
      EXPECT_EQ(Channel(out.At(rx + rw - 1, y), 16), 255);
      if (y > ry) EXPECT_GE(Channel(out.At(rx + rw - 1, y), 8), Channel(out.At(rx + rw - 1, y - 1), 8));
    }
    EXPECT_EQ(Channel(out.At(rx + rw - 1, ry), 8), 0);
    EXPECT_EQ(Channel(out.At(rx + rw - 1, ry + rh - 1), 8), 47 * 5);
    // Across the edge the blue falls and the red rises, each step one way.
    for (int x = rx + 1; x < rx + rw; ++x) {
      EXPECT_LE(Channel(out.At(x, ry + 60), 0), Channel(out.At(x - 1, ry + 60), 0));
      EXPECT_GE(Channel(out.At(x, ry + 60), 16), Channel(out.At(x - 1, ry + 60), 16));
    }
  }
}

// Every pixel against the plain formula: sample i of n over m source
// pixels sits at (i + 0.5) m / n - 0.5 in 8 fraction bits, each channel
// (a (256 - f) + b f) >> 8 across and then down. Random pixels and widths
// that leave every SIMD width a tail.
TEST(FrameScaler, EveryPixelIsTheBilinearBlendOfItsFourNeighbours) {
  uint32_t seed = 12345;
  auto rnd = [&] { return seed = seed * 1664525u + 1013904223u; };
  const int w = 29, h = 17;
  std::vector<uint32_t> frame(size_t(w) * h);
  for (uint32_t& v : frame) v = rnd() & 0xFFFFFF;
  auto pos = [](int i, int m, int n, int* a, int* f) {
    int64_t p = (int64_t(2 * i + 1) * m * 256) / (2 * int64_t(n)) - 128;
    if (p < 0) p = 0;
    *a = int(p >> 8), *f = int(p & 255);
    if (*a >= m - 1) *a = m - 1, *f = 0;
  };
  auto mix = [](uint32_t a, uint32_t b, int f) {
    uint32_t out = 0;
    for (int sh : {0, 8, 16})
      out |= uint32_t((int((a >> sh) & 255) * (256 - f) + int((b >> sh) & 255) * f) >> 8) << sh;
    return out;
  };
  for (auto [rw, rh] : {std::array<int, 2>{77, 41}, {45, 31}, {29, 17}, {13, 9}}) {
    Picture out(rw, rh);
    FrameScaler s;
    s.Draw(reinterpret_cast<const uint8_t*>(frame.data()), w * 4, w, h, PixelFormat::Xrgb8888,
           out.Bytes(), rw * 4, rw, rh, 0, 0, rw, rh);
    for (int y = 0; y < rh; ++y)
      for (int x = 0; x < rw; ++x) {
        int sx, fx, sy, fy;
        pos(x, w, rw, &sx, &fx);
        pos(y, h, rh, &sy, &fy);
        const int sx1 = sx + 1 < w ? sx + 1 : sx, sy1 = sy + 1 < h ? sy + 1 : sy;
        auto at = [&](int xx, int yy) { return frame[size_t(yy) * w + size_t(xx)]; };
        const uint32_t want =
            mix(mix(at(sx, sy), at(sx1, sy), fx), mix(at(sx, sy1), at(sx1, sy1), fx), fy);
        ASSERT_EQ(out.At(x, y), want) << rw << "x" << rh << " at " << x << "," << y;
      }
  }
}

// Smaller than the frame, and a rectangle that does not fit, draw inside
// the picture only (the sanitizer build checks the reads).
TEST(FrameScaler, ShrinksAndRefusesARectangleOutsideThePicture) {
  const int w = 300, h = 200;
  std::vector<uint16_t> frame(size_t(w) * h, 0x07E0);
  Picture out(40, 30);
  FrameScaler s;
  s.Draw(reinterpret_cast<const uint8_t*>(frame.data()), w * 2, w, h, PixelFormat::Rgb565,
         out.Bytes(), out.w * 4, out.w, out.h, 0, 0, 40, 30);
  for (uint32_t v : out.px) ASSERT_EQ(v, 0x00FF00u);
  Picture untouched(40, 30);
  for (auto [x, y, rw, rh] : {std::array<int, 4>{1, 0, 40, 30}, {0, -1, 10, 10}, {0, 0, 0, 5}})
    s.Draw(reinterpret_cast<const uint8_t*>(frame.data()), w * 2, w, h, PixelFormat::Rgb565,
           untouched.Bytes(), 160, 40, 30, x, y, rw, rh);
  for (uint32_t v : untouched.px) ASSERT_EQ(v, 0xABCDEFu);
}

}  // namespace
