// Page fonts of arbitrary bytes: the loader must accept or refuse them
// cleanly, every glyph box must lie in the picture, and writing every code
// at any cursor must stay inside the page. Input: a control byte (bit 0 a
// device without palettised textures, bits 1-2 the key mode), the cursor x
// and y as signed bytes, then the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"
#include "engine/texture/TextPage.h"
#include "engine/texture/Texture.h"
#include "fuzz/FuzzRenderer.h"

namespace {
int gPalettised = -1;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (gPalettised < 0) fuzz::EnterTempFolder("fuzz_pagefont");
  if (size < 3) return 0;
  fuzz::UseDevice((data[0] & 1) == 0, gPalettised, ResetTextPages);
  fuzz::WriteInput("F.PCX", data + 3, size - 3);

  ResetTextPages();
  ResetTextures();
  fuzz::RequireReached(gTextureClasses[0].hasFormat, "texture formats from the device");
  fuzz::RequireReached(fuzz::Opens(gTextureSearchDir + "F.PCX"), "F.PCX in the texture folder");
  SetTextureKeyMode((data[0] >> 1) & 3, 0xFF00FF);
  TextPage* page = CreateTextPage("F.PCX", 32);
  if (!page) return 0;
  const PageFont* font = page->font;
  fuzz::Check(font->glyphCount <= uint32_t(kPageFontMaxGlyphs));
  for (uint32_t i = 0; i < font->glyphCount; ++i) {
    const GlyphBox& g = font->glyphs[i];
    fuzz::Check(g.x >= 0 && g.y >= 0 && g.width > 0 && g.height > 0);
    fuzz::Check(g.x + g.width <= font->width && g.y + g.height <= font->height);
  }
  fuzz::Check(CreateTextPage("f.pcx", 32) != page);
  FillTextPage(page, 0x808080);
  SetTextCursor(page, int8_t(data[1]), int8_t(data[2]));
  char text[256];
  for (int i = 0; i < 255; ++i) text[i] = char(i + 1);
  text[255] = 0;
  DrawTextPageString(page, text);
  DrawTextPageString(page, text);
  return 0;
}
