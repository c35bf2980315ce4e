/*
 * Turns the bytes of a bitmap file into rows of 0x00RRGGBB pixels, top row first. The header
 * fields are checked in stages, each stage relying on the bounds the earlier ones proved, and the
 * first failure leaves a reason in why and an empty picture in out. Only after the checks are the
 * palette and the pixel rows read, so the copying loops carry no file bounds tests of their own.
 */
#include "frontend/surface/BmpReader.h"

namespace {
// Built byte by byte, low byte first, so neither the alignment of p nor the byte order of the
// machine matters.
uint32_t Get16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Get32(const uint8_t* p) { return Get16(p) | Get16(p + 2) << 16; }
}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, BmpImage& out, std::string& why) {
  out = BmpImage{};
  if (!data || size < 54 || data[0] != 'B' || data[1] != 'M') {
    why = "not a bitmap file";
    return false;
  }
  const uint32_t pixelOffset = Get32(data + 10);
  const uint32_t headerSize = Get32(data + 14);
  // The subtraction cannot wrap, because size is already known to be at least 54.
  if (headerSize < 40 || headerSize > size - 14) {
    why = "unknown header";
    return false;
  }
  const int32_t width = int32_t(Get32(data + 18));
  const int32_t rawHeight = int32_t(Get32(data + 22));
  const uint32_t planes = Get16(data + 26), bpp = Get16(data + 28);
  const uint32_t compression = Get32(data + 30);
  uint32_t colours = Get32(data + 46);
  if (planes != 1 || (bpp != 8 && bpp != 24) || compression != 0) {
    why = "only uncompressed 8 and 24-bit bitmaps are read";
    return false;
  }
  // INT32_MIN has no positive counterpart: refuse it with the other sizes.
  if (width < 1 || width > kMaxBmpSide || rawHeight == 0 || rawHeight < -kMaxBmpSide ||
      rawHeight > kMaxBmpSide) {
    why = "bad size";
    return false;
  }
  const bool topDown = rawHeight < 0;
  const int height = topDown ? -rawHeight : rawHeight;
  // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes and occupy 16,
  // 5 pixels at 8 bits occupy 8.
  const uint64_t rowBytes = (uint64_t(width) * bpp / 8 + 3) & ~uint64_t(3);
  if (pixelOffset < 14 + headerSize || uint64_t(pixelOffset) + rowBytes * height > size) {
    why = "pixel data outside the file";
    return false;
  }
  uint32_t palette[256] = {};
  if (bpp == 8) {
    if (colours == 0 || colours > 256) colours = 256;
    const uint64_t paletteAt = 14 + uint64_t(headerSize);
    // The palette must lie between the header and the pixels.
    const uint64_t room = (pixelOffset - paletteAt) / 4;
    // With a 40-byte header and pixels at offset 1078, room is (1078 - 54) / 4 = 256 entries. The
    // earlier test that the pixels start after the header keeps that difference from going
    // negative.
    if (room < colours) colours = uint32_t(room);
    if (colours == 0) {
      why = "no palette";
      return false;
    }
    for (uint32_t i = 0; i < colours; ++i) {
      const uint8_t* p = data + paletteAt + 4 * i;
      palette[i] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
  }
  out.width = width;
  out.height = height;
  out.rgb.resize(size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    // In a bottom-up file of height 3, output row 0 comes from file row 2.
    const int fileRow = topDown ? y : height - 1 - y;
    const uint8_t* row = data + pixelOffset + rowBytes * fileRow;
    uint32_t* dst = out.rgb.data() + size_t(y) * width;
    if (bpp == 8) {
      // An index beyond the palette reads black.
      for (int x = 0; x < width; ++x) dst[x] = row[x] < colours ? palette[row[x]] : 0;
    } else {
      for (int x = 0; x < width; ++x) {
        const uint8_t* p = row + 3 * x;
        dst[x] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      }
    }
  }
  return true;
}
