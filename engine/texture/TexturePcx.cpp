/*
 * Decodes 8-bit run-length PCX images and fits their palettes to textures whose index 0 is
 * transparent. ReadPcxHeader gives the image size and ReadPcxPalette gives the colours and the end
 * of the pixel data, which bounds DecodePcxPixels. PrepareTexturePalette edits the palette and
 * fills remap, which the decoder applies to each pixel, so it has to run before decoding. Each
 * reader seeks for itself, so none depends on the file position the others leave.
 */
#include "engine/texture/TexturePcx.h"

#include <cstdlib>
#include <cstring>

#include "engine/files/VFile.h"

int ReadPcxHeader(VFILE* file, int* width, int* height) {
  uint8_t h[12];
  if (vseek(file, 0, 0) != 0 || vread(h, 1, 12, file) != 12) return 0;
  // The maximum coordinates are inclusive and stored low byte first, hence the + 1 below: bytes 3F
  // 01 give 63 + 256 = 319, so a width of 320.
  if (h[0] != 10 || h[2] != 1 || h[3] != 8) return 0;
  *width = (h[8] | (h[9] << 8)) + 1;
  *height = (h[10] | (h[11] << 8)) + 1;
  return 1;
}

int ReadPcxPalette(VFILE* file, uint8_t palette[768], long long* dataEnd) {
  if (vseek(file, -kPcxPaletteBytes, 2) != 0) return 0;
  long long at = vtell(file);
  if (vread(palette, 1, kPcxPaletteBytes, file) != size_t(kPcxPaletteBytes)) return 0;
  *dataEnd = at;
  return 1;
}

int DecodePcxPixels(VFILE* file, long long dataEnd, int width, int height,
                    const uint8_t remap[256], uint8_t* out) {
  const long long total = static_cast<long long>(width) * height;
  if (vseek(file, kPcxHeaderBytes, 0) != 0) return 0;
  long long left = dataEnd - kPcxHeaderBytes;  // bytes of pixel data
  uint8_t buf[1024];
  int have = 0, at = 0;
  // Hands out one byte at a time and refills buf when it is used up. Each refill is limited to
  // left, so palette bytes are never taken for pixels.
  auto next = [&](int* byte) {
    if (at == have) {
      if (left <= 0) return false;
      size_t want = left < static_cast<long long>(sizeof buf) ? size_t(left) : sizeof buf;
      have = static_cast<int>(vread(buf, 1, want, file));
      at = 0;
      left -= want;
      if (have <= 0) return false;
    }
    *byte = buf[at++];
    return true;
  };
  long long done = 0;
  int code;
  while (done < total && next(&code)) {
    if (code == 0xC0) continue;
    long long count = 1;
    int value = code;
    // A code above 0xC0 is a run whose length is the excess: C5 07 writes five pixels of remap[7].
    // A lower code is itself one pixel, so 41 writes remap[0x41] once.
    if (code > 0xC0) {
      count = code - 0xC0;
      if (!next(&value)) break;
    }
    if (count > total - done) count = total - done;  // a run may not pass the image
    std::memset(out + done, remap[value], size_t(count));
    done += count;
  }
  return done == total;
}

namespace {

bool Equals(const uint8_t* e, uint32_t rgb) {
  return e[0] == ((rgb >> 16) & 255) && e[1] == ((rgb >> 8) & 255) && e[2] == (rgb & 255);
}

bool IsBlack(const uint8_t* e) { return e[0] == 0 && e[1] == 0 && e[2] == 0; }

// The entry 1..255 nearest to entry 0 by the sum of channel differences;
// the lowest index on a tie.
int NearestToZero(const uint8_t* pal) {
  // The largest possible sum is 3 * 255 = 765, so entry 1 always replaces this start value.
  int best = 1, bestSum = 1 << 30;
  for (int i = 1; i < 256; ++i) {
    int sum = std::abs(pal[3 * i] - pal[0]) + std::abs(pal[3 * i + 1] - pal[1]) +
              std::abs(pal[3 * i + 2] - pal[2]);
    if (sum < bestSum) {
      bestSum = sum;
      best = i;
    }
  }
  return best;
}

// Keeps every visible colour non-zero once cut to five bits a channel,
// where zero is the key.
void LiftNearBlack(uint8_t* pal) {
  for (int i = 1; i < 256; ++i) {
    uint8_t* e = pal + 3 * i;
    // s ends as the smallest step that brings the brightest channel to 8, the first value that
    // survives the cut to five bits. (2, 5, 0) has gaps 6, 3 and 8, so 3 is added to each channel,
    // giving (5, 8, 3). A channel already at 8 or more makes s 0, so the addition cannot overflow.
    int s = 8;
    for (int c = 0; c < 3; ++c) {
      int m = 8 - e[c] > 0 ? 8 - e[c] : 0;
      if (m < s) s = m;
    }
    for (int c = 0; c < 3; ++c) e[c] = uint8_t(e[c] + s);
  }
}

}  // namespace

void PrepareTexturePalette(int keyMode, uint32_t keyColour, uint8_t pal[768], uint8_t remap[256]) {
  for (int i = 0; i < 256; ++i) remap[i] = uint8_t(i);
  if (keyMode == 1) {
    int k = 0;
    for (int i = 1; i < 256; ++i) {
      if (Equals(pal + 3 * i, keyColour)) {
        remap[i] = 0;
        k = i;
      }
    }
    // Entry 0 holds a visible colour here, so it must leave the transparent index. It takes over
    // the last matching entry, which no file index uses any more: with matches at 5 and 9, both
    // map to 0, entry 9 receives the old colour 0 and remap[0] becomes 9. Without a match the
    // nearest colour stands in.
    if (!Equals(pal, keyColour)) {
      if (k) {
        remap[0] = uint8_t(k);
        std::memcpy(pal + 3 * k, pal, 3);
      } else {
        remap[0] = uint8_t(NearestToZero(pal));
      }
    }
  } else if (keyMode == 0) {
    remap[0] = uint8_t(NearestToZero(pal));
  } else if (keyMode == 2) {
    for (int i = 1; i < 256; ++i) {
      uint8_t* e = pal + 3 * i;
      if (e[0] <= 4 && e[1] <= 4 && e[2] <= 4) e[0] = e[1] = e[2] = 0;
    }
    if (!IsBlack(pal)) remap[0] = uint8_t(NearestToZero(pal));
    for (int i = 1; i < 256; ++i)
      if (IsBlack(pal + 3 * i)) remap[i] = 0;
  } else {
    return;  // unknown modes leave the palette as it is
  }
  if (keyMode == 0 || keyMode == 1) LiftNearBlack(pal);
  // Cleared last, because the comparisons and the copy above need the original colour of entry 0.
  pal[0] = pal[1] = pal[2] = 0;
}
