// PCX textures of arbitrary bytes: the loader must accept or refuse them
// cleanly. Input: one control byte (bits 0-1 the key mode, bit 2 a device
// without palettised textures), then the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"
#include "engine/texture/Texture.h"
#include "fuzz/FuzzRenderer.h"

namespace {
int gPalettised = -1;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (gPalettised < 0) fuzz::EnterTempFolder("fuzz_pcx");
  if (size == 0) return 0;
  fuzz::UseDevice((data[0] & 4) == 0, gPalettised);
  fuzz::WriteInput("F.PCX", data + 1, size - 1);

  ResetTextures();
  fuzz::RequireReached(gTextureClasses[0].hasFormat, "texture formats from the device");
  fuzz::RequireReached(fuzz::FoundBySearch(gTextureSearchDir, gTextureSearchMode, "F.PCX"),
                       "F.PCX by the texture search path");
  SetTextureKeyMode(data[0] & 3, 0xFF00FF);
  TextureRecord* t = LoadTexturePcx("F.PCX");
  if (t) {
    TextureSurface s = GetTextureSurface(t);
    fuzz::Check(s.pixels && s.width == s.height && (s.width == 32 || s.width == 64 || s.width == 128));
    fuzz::Check(t->pixels.size() == size_t(s.pitch) * size_t(s.height));
    if (t->hasPalette && (data[0] & 3) != 3) fuzz::Check(t->palette[0] == 0);  // mode 3 keys nothing
    fuzz::Check(LoadTexturePcx("f.bmp") == t);
  } else {
    fuzz::Check(!gRenderErrorText.empty());
  }
  return 0;
}
