// PCX textures of arbitrary bytes: the loader must accept or refuse them
// cleanly. Input: one control byte (bits 0-1 the key mode, bit 2 a device
// without palettised textures), then the file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/RenderFrame.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"

namespace {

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

FuzzSurfaces gSurfaces;
int gPalettised = -1;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void Setup() {
  char tmpl[] = "/tmp/fuzz_pcx.XXXXXX";
  if (!::mkdtemp(tmpl)) std::abort();
  if (::chdir(tmpl) != 0) std::abort();
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();  // the log's echo
}

void UseDevice(bool palettised) {
  if (gPalettised == int(palettised)) return;
  ReleaseRenderer();
  RenderDeviceOptions o;
  o.videoMemoryBytes = size_t(1) << 20;
  o.offerPalettised = palettised;
  if (!InitRenderer(&gSurfaces, 8, 8, 16, o)) std::abort();
  gPalettised = int(palettised);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (gPalettised < 0) Setup();
  if (size == 0) return 0;
  UseDevice((data[0] & 4) == 0);
  FILE* f = std::fopen("F.PCX", "wb");
  Check(f != nullptr);
  std::fwrite(data + 1, 1, size - 1, f);
  Check(std::fclose(f) == 0);

  ResetTextures();
  SetTextureKeyMode(data[0] & 3, 0xFF00FF);
  TextureRecord* t = LoadTexturePcx("F.PCX");
  if (t) {
    TextureSurface s = GetTextureSurface(t);
    Check(s.pixels && s.width == s.height && (s.width == 32 || s.width == 64 || s.width == 128));
    Check(t->pixels.size() == size_t(s.pitch) * size_t(s.height));
    if (t->hasPalette && (data[0] & 3) != 3) Check(t->palette[0] == 0);  // mode 3 keys nothing
    Check(LoadTexturePcx("f.bmp") == t);
  } else {
    Check(!gRenderErrorText.empty());
  }
  return 0;
}
