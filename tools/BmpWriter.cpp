/*
 * Builds a complete .bmp image in memory and returns it as a string. Header allocates the final
 * length filled with zeros and sets the header fields; the encoders then overwrite palette and
 * pixel bytes in place. Their row length and pixel offset must match Header's, or pixels land in
 * the wrong place. The pixel arrays need at least width * height entries.
 */
#include "tools/BmpWriter.h"

namespace {
void Put16(std::string& s, size_t at, uint32_t v) {
  s[at] = char(v & 0xFF);
  s[at + 1] = char(v >> 8 & 0xFF);
}
void Put32(std::string& s, size_t at, uint32_t v) {
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}

std::string Header(int width, int height, int bpp, uint32_t colours, bool topDown) {
  // Rows are padded to a multiple of four bytes: width 3 at 24 bits takes 9 bytes, rounded up to
  // 12. The padding stays zero.
  const uint32_t row = (uint32_t(width) * bpp / 8 + 3) & ~3u;
  const uint32_t pixelsAt = 54 + 4 * colours;
  std::string out(pixelsAt + row * uint32_t(height), '\0');
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, uint32_t(out.size()));
  Put32(out, 10, pixelsAt);
  Put32(out, 14, 40);
  Put32(out, 18, uint32_t(width));
  Put32(out, 22, uint32_t(topDown ? -height : height));
  Put16(out, 26, 1);
  Put16(out, 28, uint32_t(bpp));
  Put32(out, 34, row * uint32_t(height));
  Put32(out, 46, colours);
  return out;
}

// Bottom-up, row 0 of a 10-row picture goes into slot 9, the last one.
size_t RowAt(int y, int height, uint32_t row, uint32_t pixelsAt, bool topDown) {
  return pixelsAt + size_t(topDown ? y : height - 1 - y) * row;
}
}  // namespace

std::string EncodeBmp24(int width, int height, const std::vector<uint32_t>& rgb, bool topDown) {
  std::string out = Header(width, height, 24, 0, topDown);
  const uint32_t row = (uint32_t(width) * 3 + 3) & ~3u;
  for (int y = 0; y < height; ++y) {
    size_t at = RowAt(y, height, row, 54, topDown);
    for (int x = 0; x < width; ++x) {
      uint32_t c = rgb[size_t(y) * width + x];
      // The file wants blue first, then green and red.
      out[at + 3 * x] = char(c & 0xFF);
      out[at + 3 * x + 1] = char(c >> 8 & 0xFF);
      out[at + 3 * x + 2] = char(c >> 16 & 0xFF);
    }
  }
  return out;
}

std::string EncodeBmp8(int width, int height, const std::vector<uint8_t>& indices,
                       const std::vector<uint32_t>& palette, bool topDown) {
  const uint32_t colours = uint32_t(palette.size());
  std::string out = Header(width, height, 8, colours, topDown);
  for (uint32_t i = 0; i < colours; ++i) Put32(out, 54 + 4 * i, palette[i] & 0xFFFFFF);
  const uint32_t row = (uint32_t(width) + 3) & ~3u;
  for (int y = 0; y < height; ++y) {
    size_t at = RowAt(y, height, row, 54 + 4 * colours, topDown);
    for (int x = 0; x < width; ++x) out[at + x] = char(indices[size_t(y) * width + x]);
  }
  return out;
}
