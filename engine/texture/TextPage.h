#pragma once
#include <cstdint>
#include <memory>

#include "engine/texture/TextDrawQueue.h"
#include "engine/texture/Texture.h"

// Text on the 3D view: square textures in system memory into which strings
// are blitted glyph by glyph from a page font, a PCX picture of glyphs whose
// boxes are found automatically. Pages and fonts are made on the main thread
// at start-up and live for the run; only the render thread writes into
// pages, fed through the text draw queue.

constexpr int kPageFontMaxGlyphs = 512;     // glyph i is the character 32 + i
constexpr int kPageFontNameBytes = 128;     // 127 characters and a terminator
constexpr int kPageFontMaxSide = 4096;      // larger pictures are refused

struct GlyphBox {
  int16_t x = 0, y = 0, width = 0, height = 0;
};

struct PageFont {
  PageFont* next = nullptr;
  char name[kPageFontNameBytes] = {};  // the path it was loaded from
  uint8_t palette[768] = {};           // prepared by the texture key mode
  TextureFormatDesc format = {};       // of the page class it was loaded for
  uint32_t glyphCount = 0;
  GlyphBox glyphs[kPageFontMaxGlyphs];
  // The picture in that format.
  int width = 0, height = 0, pitch = 0, bytesPerPixel = 0;
  std::unique_ptr<uint8_t[]> pixels;
};

struct TextPage {
  PageFont* font = nullptr;
  TextureRecord* texture = nullptr;  // named "@@@PAGE@@@", one record per page
  TextureSurface surface;            // the texture's system-memory image
  int64_t cachedColour = -1;         // 0xRRGGBB of the last fill; -1 none yet
  uint32_t cachedPixel = 0;
  int32_t cursorX = 0, cursorY = 0;
  int32_t leftMargin = 0, rightMargin = 0;
  int32_t lineHeight = 0;  // the tallest glyph of the current line
};

// A new page over a new size x size texture, or 0 (logged) when no texture
// class fits, the font cannot be loaded or the image cannot be made. Main
// thread, at start-up.
TextPage* CreateTextPage(const char* fontName, int size);
// The cached or newly loaded font (from the texture directory), or 0.
PageFont* LoadPageFont(const char* fontName, const TextureFormatDesc& format);

// Render thread only. Null pages are ignored.
void FillTextPage(TextPage* page, uint32_t colour);
void SetTextCursor(TextPage* page, int32_t x, int32_t y);
// Writes the text at the cursor; the total advance in pixels. Glyphs are
// clipped to the page.
int DrawTextPageString(TextPage* page, const char* text);
TextureRecord* GetTextPageTexture(TextPage* page);

// Carries out one queued item: fill, then cursor, then text, each when its
// flag is set.
void ApplyTextDrawItem(const TextDrawItem& item);
// Pops and applies every queued item in order; the number applied.
int DrawQueuedTexts();

// Forgets every page and font (tests, or a new run). The page textures stay
// in the texture list until ResetTextures.
void ResetTextPages();
