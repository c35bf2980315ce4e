/*
 * Expands a texture's raw texels to 0xAARRGGBB words and a parallel array of colour-key flags.
 * Both arrays are one texel wider and taller than the image; the extra column and row repeat the
 * first ones, so reading the neighbour at x + 1 or y + 1 needs no wrap.
 */
#include <cstring>

#include "platform/Rasterizer.h"

void ExpandTexture(RasterTexture& t) {
  const size_t n = size_t(t.width) * size_t(t.height);
  const size_t stride = size_t(t.width) + 1;
  t.texels.assign(stride * (size_t(t.height) + 1), 0);
  t.key.assign(stride * (size_t(t.height) + 1), 0);
  const uint8_t* r = t.raw.data();
  for (size_t i = 0; i < n; ++i) {
    uint32_t raw = 0, argb = 0;
    switch (t.format) {
      case TextureFormat::Palette8:
        raw = r[i];
        argb = 0xFF000000u | (t.palette[raw] & 0xFFFFFF);
        break;
      case TextureFormat::Argb4444: {
        uint32_t p = uint32_t(r[2 * i]) | uint32_t(r[2 * i + 1]) << 8;
        raw = p;
        // Multiplying by 0x11 repeats a nibble into a byte: 0xF84C becomes 0xFF8844CC.
        argb = ((p >> 12) & 15) * 0x11000000u | ((p >> 8) & 15) * 0x110000u |
               ((p >> 4) & 15) * 0x1100u | (p & 15) * 0x11u;
        break;
      }
      case TextureFormat::Rgb565: {
        uint32_t p = uint32_t(r[2 * i]) | uint32_t(r[2 * i + 1]) << 8;
        raw = p;
        argb = 0xFF000000u | UnpackRgb(PixelFormat::Rgb565, p);
        break;
      }
      case TextureFormat::Rgb555: {
        uint32_t p = uint32_t(r[2 * i]) | uint32_t(r[2 * i + 1]) << 8;
        raw = p & 0x7FFF;  // the top bit is unused
        argb = 0xFF000000u | UnpackRgb(PixelFormat::Rgb555, p);
        break;
      }
      case TextureFormat::Xrgb8888: {
        uint32_t p;
        std::memcpy(&p, r + 4 * i, 4);
        raw = p & 0xFFFFFF;  // the top byte is unused
        argb = 0xFF000000u | raw;
        break;
      }
    }
    const size_t at = (i / size_t(t.width)) * stride + i % size_t(t.width);
    t.texels[at] = argb;
    // The key is matched on the raw value, so palette entries of equal colour stay distinct.
    t.key[at] = t.keyed && raw == t.keyValue;
  }
  for (size_t y = 0; y < size_t(t.height); ++y) {
    t.texels[y * stride + size_t(t.width)] = t.texels[y * stride];
    t.key[y * stride + size_t(t.width)] = t.key[y * stride];
  }
  // Runs after the column copy and over the full stride, so the corner gets texel (0, 0).
  for (size_t x = 0; x < stride; ++x) {
    t.texels[size_t(t.height) * stride + x] = t.texels[x];
    t.key[size_t(t.height) * stride + x] = t.key[x];
  }
}
