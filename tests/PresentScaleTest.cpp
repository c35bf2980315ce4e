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
