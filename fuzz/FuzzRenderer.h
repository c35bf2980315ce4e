#pragma once
// A tiny renderer for the fuzz targets that load textures: an 8 x 8 565
// back buffer in memory, the device made again when the palettised choice
// changes.
#include <cstdint>
#include <cstdlib>

#include "engine/render/Renderer.h"
#include "fuzz/FuzzSupport.h"

namespace fuzz {

class FuzzSurfaces : public RenderSurfaces {
 public:
  PixelFormat Format() const override { return PixelFormat::Rgb565; }
  int LockBackBuffer(RenderTargetView* v) override {
    v->pixels = pixels_;
    v->pitch = 16;
    v->width = 8;
    v->height = 8;
    v->format = PixelFormat::Rgb565;
    return 1;
  }
  void UnlockBackBuffer() override {}

 private:
  uint16_t pixels_[64] = {};
};

// Makes the device again when the palettised choice changes; beforeRelease
// drops what refers to the old device's textures.
inline void UseDevice(bool palettised, int& current, void (*beforeRelease)() = nullptr) {
  static FuzzSurfaces surfaces;
  if (current == int(palettised)) return;
  if (beforeRelease) beforeRelease();
  ReleaseRenderer();
  RenderDeviceOptions o;
  o.videoMemoryBytes = size_t(1) << 20;
  o.offerPalettised = palettised;
  if (!InitRenderer(&surfaces, 8, 8, 16, o)) std::abort();
  current = int(palettised);
}

}  // namespace fuzz
