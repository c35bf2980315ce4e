#pragma once
#include <cstdint>

// Pixel formats of display surfaces and render targets.
enum class PixelFormat : uint8_t {
  Rgb565,    // 16 bits: 5 red, 6 green, 5 blue
  Rgb555,    // 16 bits: 1 unused, 5 red, 5 green, 5 blue
  Xrgb8888,  // 32 bits: 8 unused, 8 red, 8 green, 8 blue
};

inline int BytesPerPixel(PixelFormat f) { return f == PixelFormat::Xrgb8888 ? 4 : 2; }
inline int BitsPerPixel(PixelFormat f) { return f == PixelFormat::Xrgb8888 ? 32 : 16; }

// 0x00RRGGBB to the format's pixel value (truncating the low bits).
inline uint32_t PackRgb(PixelFormat f, uint32_t rgb) {
  uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  switch (f) {
    case PixelFormat::Rgb565: return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    case PixelFormat::Rgb555: return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    default: return rgb & 0xFFFFFF;
  }
}

// A pixel value back to 0x00RRGGBB, widening by repeating the top bits.
inline uint32_t UnpackRgb(PixelFormat f, uint32_t p) {
  uint32_t r, g, b;
  switch (f) {
    case PixelFormat::Rgb565:
      r = (p >> 11) & 31; g = (p >> 5) & 63; b = p & 31;
      r = (r << 3) | (r >> 2); g = (g << 2) | (g >> 4); b = (b << 3) | (b >> 2);
      break;
    case PixelFormat::Rgb555:
      r = (p >> 10) & 31; g = (p >> 5) & 31; b = p & 31;
      r = (r << 3) | (r >> 2); g = (g << 3) | (g >> 2); b = (b << 3) | (b >> 2);
      break;
    default: return p & 0xFFFFFF;
  }
  return (r << 16) | (g << 8) | b;
}
