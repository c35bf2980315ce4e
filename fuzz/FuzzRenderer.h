#pragma once
// A tiny renderer for the fuzz targets that load textures: an 8 x 8 565
// back buffer in memory, the device made again when the palettised choice
// changes, and a temporary working folder.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/Renderer.h"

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

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Into a fresh folder under /tmp; the log's echo goes nowhere.
inline void EnterTempFolder(const char* prefix) {
  char tmpl[64];
  std::snprintf(tmpl, sizeof tmpl, "/tmp/%s.XXXXXX", prefix);
  if (!::mkdtemp(tmpl)) std::abort();
  if (::chdir(tmpl) != 0) std::abort();
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
}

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

// Writes the input's bytes as the file the loader will read.
inline void WriteInput(const char* name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(name, "wb");
  Check(f != nullptr);
  std::fwrite(data, 1, size, f);
  Check(std::fclose(f) == 0);
}

}  // namespace fuzz
