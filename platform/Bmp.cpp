/*
 * Builds a complete BMP image in memory from a locked surface, then hands it to a single file
 * write. EncodeBmp24 reports unusable input only by leaving the string empty, which
 * WriteSurfaceBmp turns into 0.
 */
#include "platform/Bmp.h"

#include <cstdint>
#include <cstring>

#include "platform/Paths.h"

namespace {
void PutU16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void PutU32(std::string& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// Every format but Xrgb8888 is read as 16 bits; memcpy keeps the read valid at any alignment.
uint32_t PixelOf(const SurfacePixels& p, int x, int y) {
  const uint8_t* at = p.pixels + static_cast<size_t>(y) * p.pitch +
                      static_cast<size_t>(x) * BytesPerPixel(p.format);
  if (p.format == PixelFormat::Xrgb8888) {
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
  }
  uint16_t v;
  std::memcpy(&v, at, 2);
  return v;
}
}  // namespace

void EncodeBmp24(const SurfacePixels& p, std::string& out) {
  out.clear();
  if (!p.pixels || p.width <= 0 || p.height <= 0) return;
  // Rounds up to a multiple of four: 5 pixels take 15 bytes, stored as 16.
  uint32_t rowBytes = (static_cast<uint32_t>(p.width) * 3 + 3) & ~3u;
  uint32_t imageBytes = rowBytes * static_cast<uint32_t>(p.height);
  out.reserve(54 + imageBytes);
  out += "BM";
  // 54 is the 14-byte file header plus the 40-byte info header, and so also the pixel offset
  // below.
  PutU32(out, 54 + imageBytes);
  PutU32(out, 0);
  PutU32(out, 54);
  PutU32(out, 40);  // BITMAPINFOHEADER
  PutU32(out, static_cast<uint32_t>(p.width));
  PutU32(out, static_cast<uint32_t>(p.height));  // positive: bottom-up
  PutU16(out, 1);
  PutU16(out, 24);
  PutU32(out, 0);  // no compression
  PutU32(out, imageBytes);
  PutU32(out, 2835);  // 72 dpi
  PutU32(out, 2835);
  PutU32(out, 0);
  PutU32(out, 0);
  for (int y = p.height - 1; y >= 0; --y) {
    size_t start = out.size();
    for (int x = 0; x < p.width; ++x) {
      uint32_t rgb = UnpackRgb(p.format, PixelOf(p, x, y));
      out += static_cast<char>(rgb & 0xFF);
      out += static_cast<char>((rgb >> 8) & 0xFF);
      out += static_cast<char>((rgb >> 16) & 0xFF);
    }
    out.append(rowBytes - (out.size() - start), '\0');
  }
}

int WriteSurfaceBmp(std::string_view gamePath, DisplaySurface& surface) {
  SurfacePixels view;
  if (surface.Lock(&view) != kSurfaceOk) return 0;
  std::string bytes;
  EncodeBmp24(view, bytes);
  // The encoded bytes are a separate copy, so the surface is not kept locked during the disk
  // write.
  surface.Unlock();
  if (bytes.empty()) return 0;
  return WriteFileAtomic(gamePath, bytes.data(), bytes.size());
}
