// The screenshot: the clip rectangle of the back buffer as a 24-bit BMP.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/View.h"
#include "engine/texture/Texture.h"
#include "platform/Paths.h"

namespace {

// The 14-byte file header plus the 40-byte info header.
constexpr int kBmpHeaderBytes = 54;

void Put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// BMP fields are little-endian, whatever the byte order of the machine.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// The missing low bits stay 0, so a full 5-bit channel, 31, becomes 248 and not 255.
uint8_t Expand(uint32_t pixel, const DisplayChannel& c) {
  return uint8_t((((pixel & c.mask) >> c.shift) & 0xFF) << c.loss);
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

int SaveScreenshot(const char* name) {
  FlushAllTextures();

  RenderTargetView view;
  bool locked = false;
  if (gRenderDevice && gRenderDevice->Target().pixels) {
    view = gRenderDevice->Target();  // drawn into already; the flush above finished it
  } else {
    if (!gRenderSurfaces || !gRenderSurfaces->LockBackBuffer(&view)) return 0;
    locked = true;
  }
  // Acts only on a lock taken here; a back buffer bound for the current frame stays locked.
  auto unlock = [&] {
    if (locked) gRenderSurfaces->UnlockBackBuffer();
    locked = false;
  };
  if (!view.pixels) {
    unlock();
    return 0;
  }

  int x0 = Clamp(int(gClipRect.left), 0, view.width);
  int y0 = Clamp(int(gClipRect.top), 0, view.height);
  // Using x0 as the lower limit keeps the width from going negative. With left at 700 on a
  // 640-pixel buffer both edges become 640, the width is 0 and the file holds just its header.
  int x1 = Clamp(int(gClipRect.right), x0, view.width);
  int bottom = Clamp(int(gClipRect.bottom), y0, view.height);
  int width = x1 - x0, height = bottom - y0;
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, stored as 16.
  size_t rowBytes = (size_t(width) * 3 + 3) & ~size_t(3);
  size_t imageBytes = rowBytes * size_t(height);
  size_t fileBytes = kBmpHeaderBytes + imageBytes;

  std::unique_ptr<uint8_t[]> file(new (std::nothrow) uint8_t[fileBytes]);
  if (!file) {
    unlock();
    return 0;
  }
  uint8_t* h = file.get();
  // Also zeroes the row padding and the header fields not set below.
  std::memset(h, 0, fileBytes);
  h[0] = 'B';
  h[1] = 'M';
  Put32(h + 2, uint32_t(fileBytes));
  Put32(h + 10, kBmpHeaderBytes);
  Put32(h + 14, 40);
  Put32(h + 18, uint32_t(width));
  // A positive height tells readers that the bottom row comes first.
  Put32(h + 22, uint32_t(height));
  Put16(h + 26, 1);
  Put16(h + 28, 24);
  Put32(h + 34, uint32_t(imageBytes));
  Put32(h + 38, 3780);
  Put32(h + 42, 3780);

  DisplayChannel r, g, b;
  DisplayChannels(view.format, &r, &g, &b);
  const int bytes = BytesPerPixel(view.format);
  const uint8_t* base = static_cast<const uint8_t*>(view.pixels);
  for (int row = 0; row < height; ++row) {
    // Bottom-up, read with the locked pitch.
    const uint8_t* src = base + size_t(bottom - row - 1) * size_t(view.pitch) + size_t(x0) * bytes;
    uint8_t* dst = h + kBmpHeaderBytes + size_t(row) * rowBytes;
    for (int x = 0; x < width; ++x, src += bytes, dst += 3) {
      uint32_t p = bytes == 2 ? uint32_t(src[0] | src[1] << 8)
                              : uint32_t(src[0] | src[1] << 8 | src[2] << 16 | uint32_t(src[3]) << 24);
      // BMP stores each pixel as blue, green, red.
      dst[0] = Expand(p, b);
      dst[1] = Expand(p, g);
      dst[2] = Expand(p, r);
    }
  }
  // The pixels are copied by now, so the buffer is not held during the file write.
  unlock();

  if (!WriteFileAtomic(name ? name : "", file.get(), fileBytes)) {
    char line[160];
    // The limit of 100 characters lets the message fit the buffer whole, however long the name.
    std::snprintf(line, sizeof line, "Unable to write screenshot %.100s", name ? name : "");
    Log(line);
    return 0;
  }
  return 1;
}
