#pragma once
#include <cstring>
#include <vector>

#include "engine/mesh/Mesh.h"
#include "engine/render/Clip.h"
#include "engine/render/Lights.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"
#include "engine/render/View.h"
#include "engine/texture/Texture.h"

// A back buffer in plain memory, with an optional gap at the end of each row
// so that readers must use the pitch.
class MemorySurfaces : public RenderSurfaces {
 public:
  MemorySurfaces(int width, int height, PixelFormat format, int rowGap = 0)
      : width_(width), height_(height), format_(format),
        pitch_(width * BytesPerPixel(format) + rowGap),
        memory_(size_t(pitch_) * size_t(height), 0xEE) {}

  PixelFormat Format() const override { return format_; }
  int LockBackBuffer(RenderTargetView* v) override {
    if (failLock) return 0;
    ++locks;
    locked = true;
    v->pixels = memory_.data();
    v->pitch = pitch_;
    v->width = width_;
    v->height = height_;
    v->format = format_;
    return 1;
  }
  void UnlockBackBuffer() override { locked = false; }
  int BackBufferLost() override { return lost; }
  void RestoreBackBuffer() override {
    lost = 0;
    ++restores;
  }

  uint32_t Pixel(int x, int y) const {
    const uint8_t* p = &memory_[size_t(y) * pitch_ + size_t(x) * BytesPerPixel(format_)];
    return BytesPerPixel(format_) == 2 ? uint32_t(p[0] | p[1] << 8)
                                       : uint32_t(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24);
  }
  uint32_t Rgb(int x, int y) const { return UnpackRgb(format_, Pixel(x, y)); }
  void SetRgb(int x, int y, uint32_t rgb) {
    uint32_t v = PackRgb(format_, rgb);
    uint8_t* p = &memory_[size_t(y) * pitch_ + size_t(x) * BytesPerPixel(format_)];
    for (int i = 0; i < BytesPerPixel(format_); ++i) p[i] = uint8_t(v >> (8 * i));
  }

  bool failLock = false;
  bool locked = false;
  int locks = 0;
  int lost = 0;
  int restores = 0;

 private:
  int width_, height_;
  PixelFormat format_;
  int pitch_;
  std::vector<uint8_t> memory_;
};

// The render side bound to a memory back buffer for one test, with every
// module back in its start-up state before and after.
class ScopedRenderer {
 public:
  explicit ScopedRenderer(int width = 64, int height = 48,
                          PixelFormat format = PixelFormat::Xrgb8888,
                          RenderDeviceOptions options = SmallOptions(), int rowGap = 0)
      : surfaces(width, height, format, rowGap) {
    Reset();
    ok = InitRenderer(&surfaces, width, height, BitsPerPixel(format), options);
    if (ok) gRenderDevice->SetDither(false);
  }
  ~ScopedRenderer() {
    ReleaseRenderer();
    Reset();
  }
  static RenderDeviceOptions SmallOptions() {
    RenderDeviceOptions o;
    o.videoMemoryBytes = size_t(1) << 20;
    return o;
  }
  static void Reset() {
    ResetView();
    ResetTextures();
    ResetMeshPath();
    ResetLights();
    SetFog(0, 0, 0, 0);
    SetFade(0, 0);
    gFramePolygonCount = 0;
    gVertexAlpha = 0x80000000u;
  }
  RenderCounters Counters() const { return gRenderDevice->Counters(); }

  MemorySurfaces surfaces;
  int ok = 0;
};

// A size x size palettised texture of 8-texel squares in palette colours a
// and b.
inline TextureRecord* CheckerTexture(const char* name, int size, uint32_t a, uint32_t b) {
  TextureRecord* t = CreateTexture(name, size, size, 8, 1);
  TextureSurface s = GetTextureSurface(t);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) s.pixels[y * s.pitch + x] = uint8_t(1 + ((x / 8 + y / 8) & 1));
  uint32_t* pal = GetTexturePalette(t);
  pal[1] = a, pal[2] = b;
  return t;
}

// A closed ring over the given records, in order.
inline ClipVertex* MakeRing(std::vector<ClipVertex>& v) {
  for (size_t i = 0; i < v.size(); ++i) {
    v[i].next = &v[(i + 1) % v.size()];
    v[i].prev = &v[(i + v.size() - 1) % v.size()];
  }
  return v.data();
}

// A screen-space vertex at camera depth z, already projected.
inline ClipVertex ScreenVertex(double sx, double sy, double z, double u = 0, double v = 0) {
  ClipVertex c{};
  c.sx = sx;
  c.sy = sy;
  c.cz = z;
  c.cx = sx * z;
  c.cy = sy * z;
  c.u = u;
  c.v = v;
  c.projected = 1;
  return c;
}

inline int RingLength(const ClipVertex* ring) {
  int n = 1;
  for (const ClipVertex* v = ring->next; v != ring; v = v->next) ++n;
  return n;
}
