/*
 * Draws text into textures by copying glyph boxes out of a font picture. LoadPageFont decodes a
 * picture once, cuts it into glyphs and keeps it in a list; CreateTextPage pairs such a font with
 * a texture of its own. Filling, cursor moves and strings then write straight to the texture's
 * pixels and mark it dirty where pixels changed. DrawQueuedTexts carries out the commands waiting
 * in gTextDrawQueue, and ResetTextPages ends the life of pages and fonts together.
 */
#include "engine/texture/TextPage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/files/VFile.h"
#include "engine/texture/TexturePcx.h"
#include "platform/AsciiCase.h"

namespace {

constexpr char kPageTextureName[] = "@@@PAGE@@@";

PageFont* gPageFonts = nullptr;  // newest first
// Owns the pages. Holding them by pointer keeps the addresses given to callers valid while the
// vector grows.
std::vector<std::unique_ptr<TextPage>> gTextPages;

void LogFontFailure(const char* what, const char* path) {
  char line[240];
  std::snprintf(line, sizeof line, "Page font %.127s: %s", path, what);
  Log(line);
}

// Finds the glyph boxes: bands of rows holding something other than the
// background (the top-left pixel), cut into glyphs at the columns that are
// background all through the band.
void CutGlyphs(const uint8_t* px, int w, int h, PageFont* font) {
  const uint8_t bg = px[0];
  auto rowEmpty = [&](int y) {
    const uint8_t* row = px + size_t(y) * w;
    for (int x = 0; x < w; ++x)
      if (row[x] != bg) return false;
    return true;
  };
  auto columnEmpty = [&](int x, int top, int bottom) {
    for (int y = top; y < bottom; ++y)
      if (px[size_t(y) * w + x] != bg) return false;
    return true;
  };
  // Each round skips empty rows, finds the band's end and walks its columns, then goes on below
  // the band.
  int row = 0;
  while (row < h) {
    int top = row;
    while (top < h && rowEmpty(top)) ++top;
    if (top >= h) return;
    int bottom = top + 1;
    while (bottom < h && !rowEmpty(bottom)) ++bottom;
    int x = 0;
    while (x < w) {
      while (x < w && columnEmpty(x, top, bottom)) ++x;
      if (x >= w) break;
      int start = x;
      while (x < w && !columnEmpty(x, top, bottom)) ++x;
      // The order of discovery is the character code: box n, counted left to right and band by
      // band, stands for character 32 + n, so 'A' (65) is box 33. The space needs a visible mark
      // in the picture too, or later characters would shift by one.
      GlyphBox& g = font->glyphs[font->glyphCount++];
      g.x = int16_t(start);
      g.y = int16_t(top);
      g.width = int16_t(x - start);
      g.height = int16_t(bottom - top);
      // Stops as soon as the table is full, before another box could be written past its end.
      if (font->glyphCount >= uint32_t(kPageFontMaxGlyphs)) return;
    }
    row = bottom;
  }
}

// The picture of a font file, or 0 (logged).
PageFont* ReadPageFont(const std::string& path, const TextureFormatDesc& format) {
  VFILE* f = vopen(path.c_str(), "rb");
  if (!f) {
    LogFontFailure("cannot be opened", path.c_str());
    return nullptr;
  }
  int width = 0, height = 0;
  long long dataEnd = 0;
  uint8_t palette[kPcxPaletteBytes];
  if (!ReadPcxHeader(f, &width, &height)) {
    vclose(f);
    LogFontFailure("not an 8-bit run-length PCX", path.c_str());
    return nullptr;
  }
  // The limit also keeps glyph positions and sizes within the 16-bit fields of GlyphBox.
  if (width > kPageFontMaxSide || height > kPageFontMaxSide) {
    vclose(f);
    LogFontFailure("picture larger than 4096 x 4096", path.c_str());
    return nullptr;
  }
  // Every data byte gives at most 63 pixels: a header promising more than
  // the file can hold is refused before anything is allocated.
  if (!ReadPcxPalette(f, palette, &dataEnd) || dataEnd < kPcxHeaderBytes ||
      (dataEnd - kPcxHeaderBytes) * 63 < (long long)width * height) {
    vclose(f);
    LogFontFailure("file too short", path.c_str());
    return nullptr;
  }
  uint8_t remap[256];
  // Must come before decoding, which is given the remap table filled here.
  PrepareTexturePalette(gTextureKeyMode, gTextureKeyColour, palette, remap);

  const int bytes = TextureBytesPerPixel(format);
  const size_t count = size_t(width) * size_t(height);
  std::unique_ptr<PageFont> font(new (std::nothrow) PageFont());
  std::unique_ptr<uint8_t[]> indices(new (std::nothrow) uint8_t[count]);
  std::unique_ptr<uint8_t[]> surface;
  // An 8-bit format keeps the decoded indexes as its pixels and needs no second buffer.
  if (bytes > 1) surface.reset(new (std::nothrow) uint8_t[count * size_t(bytes)]);
  if (!font || !indices || (bytes > 1 && !surface)) {
    vclose(f);
    LogFontFailure("out of memory", path.c_str());
    return nullptr;
  }
  if (!DecodePcxPixels(f, dataEnd, width, height, remap, indices.get())) {
    vclose(f);
    LogFontFailure("pixel data ends early", path.c_str());
    return nullptr;
  }
  vclose(f);

  std::snprintf(font->name, sizeof font->name, "%s", path.c_str());
  std::memcpy(font->palette, palette, sizeof palette);
  font->format = format;
  font->width = width;
  font->height = height;
  font->bytesPerPixel = bytes;
  font->pitch = width * bytes;
  // Glyphs are cut on the indexes, so this has to happen before they are moved into the font or
  // dropped.
  CutGlyphs(indices.get(), width, height, font.get());
  if (bytes == 1) {
    font->pixels = std::move(indices);
  } else {
    // The 256 colours are packed once, and the pixels then only look them up.
    uint32_t table[256];
    for (int i = 0; i < 256; ++i)
      table[i] =
          PackTextureColour(format, palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
    for (size_t i = 0; i < count; ++i)
      StoreTexturePixel(&surface[i * bytes], table[indices[i]], bytes);
    font->pixels = std::move(surface);
  }
  // Ownership passes to the caller; LoadPageFont links the font into gPageFonts, which
  // ResetTextPages frees.
  return font.release();
}

// The pixel value of a fill colour for the page's format.
uint32_t FillPixel(const TextPage* page, uint32_t colour) {
  uint32_t r = (colour >> 16) & 255, g = (colour >> 8) & 255, b = colour & 255;
  const TextureFormatDesc& f = page->surface.format;
  if (f.bitsPerPixel > 8) return PackTextureColour(f, r, g, b);
  const uint8_t* pal = page->font->palette;
  // The largest possible difference is 3 * 255 = 765, so entry 0 always replaces this start value.
  int best = 0, bestSum = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    int sum = std::abs(pal[3 * i] - int(r)) + std::abs(pal[3 * i + 1] - int(g)) +
              std::abs(pal[3 * i + 2] - int(b));
    // The strict comparison keeps the lowest index among equally near colours.
    if (sum < bestSum) {
      bestSum = sum;
      best = i;
    }
  }
  return uint32_t(best);
}

// Stops at INT32_MAX instead of overflowing on very long text. Only the upper end is checked
// because the steps are glyph widths and line heights, which are not negative.
int32_t Advance(int32_t at, int step) {
  int64_t v = int64_t(at) + step;
  return v > INT32_MAX ? INT32_MAX : int32_t(v);
}

// Copies a glyph's box to (x, y) on the page, cut to the page's edges.
void BlitGlyph(TextPage* page, const GlyphBox& g, int32_t x, int32_t y) {
  const PageFont* font = page->font;
  const TextureSurface& s = page->surface;
  // Computed in 64 bits, since a cursor close to INT32_MAX plus a glyph's width would overflow 32.
  int64_t left = x, top = y, right = int64_t(x) + g.width, bottom = int64_t(y) + g.height;
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right > s.width) right = s.width;
  if (bottom > s.height) bottom = s.height;
  if (left >= right || top >= bottom) return;
  const int bytes = font->bytesPerPixel;
  const size_t rowBytes = size_t(right - left) * bytes;
  for (int64_t row = top; row < bottom; ++row) {
    // Skips what was cut off at the left and top: a glyph at x = -3 starts with its fourth column
    // at page column 0.
    const uint8_t* src = font->pixels.get() + size_t(g.y + (row - y)) * font->pitch +
                         size_t(g.x + (left - x)) * bytes;
    uint8_t* dst = s.pixels + size_t(row) * s.pitch + size_t(left) * bytes;
    // The whole box is copied, background pixels included, so a glyph replaces what lay beneath
    // it.
    std::memcpy(dst, src, rowBytes);
  }
}

}  // namespace

PageFont* LoadPageFont(const char* fontName, const TextureFormatDesc& format) {
  std::string path = gTextureSearchDir + (fontName ? fontName : "");
  if (path.size() >= size_t(kPageFontNameBytes)) {
    LogFontFailure("name too long", path.c_str());
    return nullptr;
  }
  // A picture is read once per path, ignoring case; later pages share the font.
  for (PageFont* f = gPageFonts; f; f = f->next)
    if (EqualNoCase(f->name, path.c_str())) return f;
  PageFont* font = ReadPageFont(path, format);
  if (!font) return nullptr;
  font->next = gPageFonts;
  gPageFonts = font;
  return font;
}

// Makes a square page in the format of the matching texture class. Null, with a log line, when the
// class, the font or memory is lacking.
TextPage* CreateTextPage(const char* fontName, int size) {
  TextureClass* cls = FindTextureClass(size, size, 8, 1);
  if (!cls || !cls->hasFormat) {
    char line[160];
    std::snprintf(line, sizeof line, "Text page: no texture class of %d x %d", size, size);
    Log(line);
    return nullptr;
  }
  PageFont* font = LoadPageFont(fontName, cls->format);
  if (!font) return nullptr;

  std::unique_ptr<TextPage> page(new (std::nothrow) TextPage());
  // Every page has its own record under the same name.
  TextureRecord* t = page ? CreateUnsharedTexture(kPageTextureName, cls) : nullptr;
  if (!t) {
    Log("Text page: out of memory");
    return nullptr;
  }
  // Glyph pixels are palette indexes in this case, so the texture needs the font's palette to show
  // them in the right colours.
  if (t->hasPalette) TexturePaletteFromRgb(font->palette, t->palette);

  page->font = font;
  page->texture = t;
  page->surface = GetTextureSurface(page->texture);
  page->rightMargin = size;
  // Taken before the move, which empties the local pointer.
  TextPage* made = page.get();
  gTextPages.push_back(std::move(page));
  return made;
}

void FillTextPage(TextPage* page, uint32_t colour) {
  if (!page) return;
  // Repeated fills with one colour skip the conversion, which for 8-bit pages searches the whole
  // palette.
  if (int64_t(colour) != page->cachedColour) {
    page->cachedColour = colour;
    page->cachedPixel = FillPixel(page, colour);
  }
  const TextureSurface& s = page->surface;
  const int bytes = TextureBytesPerPixel(s.format);
  if (s.height > 0) {
    // One row pixel by pixel, the others copied from it.
    for (int x = 0; x < s.width; ++x)
      StoreTexturePixel(s.pixels + size_t(x) * bytes, page->cachedPixel, bytes);
    const size_t rowBytes = size_t(s.width) * bytes;
    for (int y = 1; y < s.height; ++y)
      std::memcpy(s.pixels + size_t(y) * s.pitch, s.pixels, rowBytes);
  }
  // A fill also sends the cursor home and resets the left margin, so a cursor position must be set
  // after it. The right margin stays.
  page->cursorX = page->cursorY = 0;
  page->leftMargin = 0;
  page->lineHeight = 0;
  MarkTextureDirty(page->texture);
}

void SetTextCursor(TextPage* page, int32_t x, int32_t y) {
  if (!page) return;
  page->cursorX = x;
  page->cursorY = y;
  // The start column becomes the margin to which line breaks and wrapped lines return.
  page->leftMargin = x;
  page->lineHeight = 0;
}

// Returns the summed widths of the characters placed. Line breaks take nothing off, so for wrapped
// text this is not the width of one line. Characters without a glyph are skipped and add nothing.
int DrawTextPageString(TextPage* page, const char* text) {
  if (!page || !text) return 0;
  const PageFont* font = page->font;
  int advance = 0;
  // Read as unsigned, since codes above 127 would otherwise be negative where char is signed and
  // be dropped.
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
    if (*c == 10) {
      page->cursorX = page->leftMargin;
      // The line height is kept until the next character at the margin, so two breaks in a row
      // move down by the last line's height twice.
      page->cursorY = Advance(page->cursorY, page->lineHeight);
      continue;
    }
    int index = int(*c) - 32;
    if (index < 0 || index >= int(font->glyphCount)) continue;
    const GlyphBox& g = font->glyphs[index];
    // A space moves the cursor without drawing or wrapping; if it passes the right margin, the
    // next visible glyph wraps.
    if (*c == 32) {
      if (page->cursorX == page->leftMargin) page->lineHeight = 0;
      if (g.height > page->lineHeight) page->lineHeight = g.height;
      page->cursorX = Advance(page->cursorX, g.width);
      advance = Advance(advance, g.width);
      continue;
    }
    // Wraps by character, not by word: with the margin at 256, a glyph 8 wide at 250 would end at
    // 258 and goes to the next line.
    if (int64_t(page->cursorX) + g.width > page->rightMargin) {
      page->cursorX = page->leftMargin;
      page->cursorY = Advance(page->cursorY, page->lineHeight);
    }
    // The first glyph of a line starts a new height, which then grows to the tallest glyph on that
    // line.
    if (page->cursorX == page->leftMargin) page->lineHeight = 0;
    BlitGlyph(page, g, page->cursorX, page->cursorY);
    if (g.height > page->lineHeight) page->lineHeight = g.height;
    page->cursorX = Advance(page->cursorX, g.width);
    advance = Advance(advance, g.width);
  }
  MarkTextureDirty(page->texture);
  return advance;
}

TextureRecord* GetTextPageTexture(TextPage* page) { return page ? page->texture : nullptr; }

void ApplyTextDrawItem(const TextDrawItem& item) {
  // The fill comes first because it resets the cursor, and the text last because it starts at the
  // cursor.
  if (item.fill) FillTextPage(item.page, item.fillColour);
  if (item.cursor) SetTextCursor(item.page, item.x, item.y);
  if (item.hasText) DrawTextPageString(item.page, item.text);
}

int DrawQueuedTexts() {
  int n = 0;
  TextDrawItem item;
  // Runs until the queue is empty, so items pushed during the loop can be drawn in the same call.
  while (gTextDrawQueue.Pop(&item)) {
    ApplyTextDrawItem(item);
    ++n;
  }
  return n;
}

void ResetTextPages() {
  // Pages go first because they point to the fonts. Page pointers are dead after this, so items
  // still queued for them must not be drawn.
  gTextPages.clear();
  while (gPageFonts) {
    PageFont* f = gPageFonts;
    gPageFonts = f->next;
    delete f;
  }
}
