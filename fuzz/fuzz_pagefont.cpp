// Page fonts of arbitrary bytes: the loader must accept or refuse them
// cleanly, every glyph box must lie in the picture, and writing every code
// at any cursor must stay inside the page. Input: a control byte (bit 0 a
// device without palettised textures, bits 1-2 the key mode), the cursor x
// and y as signed bytes, then the file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/RenderFrame.h"
#include "engine/Renderer.h"
#include "engine/TextPage.h"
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
  char tmpl[] = "/tmp/fuzz_pagefont.XXXXXX";
  if (!::mkdtemp(tmpl)) std::abort();
  if (::chdir(tmpl) != 0) std::abort();
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();  // the log's echo
}

void UseDevice(bool palettised) {
  if (gPalettised == int(palettised)) return;
  ResetTextPages();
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
  if (size < 3) return 0;
  UseDevice((data[0] & 1) == 0);
  FILE* f = std::fopen("F.PCX", "wb");
  Check(f != nullptr);
  std::fwrite(data + 3, 1, size - 3, f);
  Check(std::fclose(f) == 0);

  ResetTextPages();
  ResetTextures();
  SetTextureKeyMode((data[0] >> 1) & 3, 0xFF00FF);
  TextPage* page = CreateTextPage("F.PCX", 32);
  if (!page) return 0;
  const PageFont* font = page->font;
  Check(font->glyphCount <= uint32_t(kPageFontMaxGlyphs));
  for (uint32_t i = 0; i < font->glyphCount; ++i) {
    const GlyphBox& g = font->glyphs[i];
    Check(g.x >= 0 && g.y >= 0 && g.width > 0 && g.height > 0);
    Check(g.x + g.width <= font->width && g.y + g.height <= font->height);
  }
  Check(CreateTextPage("f.pcx", 32) != page);
  FillTextPage(page, 0x808080);
  SetTextCursor(page, int8_t(data[1]), int8_t(data[2]));
  char text[256];
  for (int i = 0; i < 255; ++i) text[i] = char(i + 1);
  text[255] = 0;
  DrawTextPageString(page, text);
  DrawTextPageString(page, text);
  return 0;
}
