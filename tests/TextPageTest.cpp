#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine/texture/TextPage.h"
#include "tests/RendererTestSupport.h"
#include "tests/TestSupport.h"
#include "tools/DemoFonts.h"
#include "tools/PcxWriter.h"

namespace {

// Index 0 is the key colour, so the loader keeps every index as it is.
struct FontPalette {
  uint8_t bytes[768];
  FontPalette() {
    for (int i = 0; i < 256; ++i) {
      bytes[3 * i] = uint8_t(i);
      bytes[3 * i + 1] = uint8_t(255 - i);
      bytes[3 * i + 2] = 0x40;
    }
    bytes[0] = 0xFF, bytes[1] = 0x00, bytes[2] = 0xFF;
  }
};

// The value of pixel (x, y) of glyph i in a generated font: never the
// background 0, and different at every offset so that a shifted blit shows.
uint8_t GlyphValue(int i, int x, int y) { return uint8_t(1 + (i * 37 + x * 5 + y * 11) % 250); }

struct Row {
  int height;
  std::vector<int> widths;
};

// A font picture of glyph rows: a background border, one background column
// between glyphs and one background row between rows.
std::string FontPcx(const std::vector<Row>& rows) {
  int w = 1, h = 1;
  for (const Row& r : rows) {
    int rw = 1;
    for (int gw : r.widths) rw += gw + 1;
    w = std::max(w, rw);
    h += r.height + 1;
  }
  std::vector<uint8_t> px(size_t(w) * h, 0);
  int y = 1, i = 0;
  for (const Row& r : rows) {
    int x = 1;
    for (int gw : r.widths) {
      for (int gy = 0; gy < r.height; ++gy)
        for (int gx = 0; gx < gw; ++gx) px[size_t(y + gy) * w + x + gx] = GlyphValue(i, gx, gy);
      x += gw + 1;
      ++i;
    }
    y += r.height + 1;
  }
  FontPalette pal;
  return EncodePcx8(w, h, px.data(), pal.bytes);
}

class TextPageTest : public ::testing::Test {
 protected:
  explicit TextPageTest(RenderDeviceOptions options = ScopedRenderer::SmallOptions())
      : render_(64, 48, PixelFormat::Xrgb8888, options) {}
  void SetUp() override {
    ASSERT_EQ(render_.ok, 1);
    ResetTextPages();
    SetTexturePath("textures", kSearchDirThenName);
    // Glyph i is the character 32 + i: ' ' 4 x 8, '!' 10 x 8, '"' 6 x 8,
    // '#' 3 x 12 in a second, taller row.
    WriteTestFile("textures/T.PCX", FontPcx({{8, {4, 10, 6}}, {12, {3}}}));
  }
  void TearDown() override { ResetTextPages(); }

  static uint32_t Pixel(const TextPage* p, int x, int y) {
    const TextureSurface& s = p->surface;
    int bytes = int((s.format.bitsPerPixel + 7) / 8);
    const uint8_t* at = s.pixels + size_t(y) * s.pitch + size_t(x) * bytes;
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint32_t(at[i]) << (8 * i);
    return v;
  }
  static uint32_t FontPixel(const PageFont* f, int x, int y) {
    const uint8_t* at = f->pixels.get() + size_t(y) * f->pitch + size_t(x) * f->bytesPerPixel;
    uint32_t v = 0;
    for (int i = 0; i < f->bytesPerPixel; ++i) v |= uint32_t(at[i]) << (8 * i);
    return v;
  }
  // Every page pixel: glyph g's pixel where a glyph placed at (x, y) covers
  // it, else the fill value (unless only the glyph is checked).
  static void ExpectGlyphAt(const TextPage* p, int g, int64_t x, int64_t y, uint32_t fill,
                            bool alone = true) {
    const GlyphBox& b = p->font->glyphs[g];
    int wrong = 0;
    for (int py = 0; py < p->surface.height; ++py)
      for (int px = 0; px < p->surface.width; ++px) {
        bool in = px >= x && px < x + b.width && py >= y && py < y + b.height;
        if (!in && !alone) continue;
        uint32_t want = in ? FontPixel(p->font, int(b.x + (px - x)), int(b.y + (py - y))) : fill;
        if (Pixel(p, px, py) != want && wrong++ < 3)
          ADD_FAILURE() << "glyph " << g << " at " << x << "," << y << ": pixel " << px << ","
                        << py;
      }
  }

  ScopedTempDir dir_;
  ScopedRenderer render_;
};

TEST_F(TextPageTest, CutsGlyphBoxesRowByRow) {
  TextPage* p = CreateTextPage("T.PCX", 64);
  ASSERT_NE(p, nullptr);
  const PageFont* f = p->font;
  ASSERT_EQ(f->glyphCount, 4u);
  struct Box {
    int x, y, w, h;
  } want[] = {{1, 1, 4, 8}, {6, 1, 10, 8}, {17, 1, 6, 8}, {1, 10, 3, 12}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f->glyphs[i].x, want[i].x) << i;
    EXPECT_EQ(f->glyphs[i].y, want[i].y) << i;
    EXPECT_EQ(f->glyphs[i].width, want[i].w) << i;
    EXPECT_EQ(f->glyphs[i].height, want[i].h) << i;
  }
  EXPECT_EQ(FontPixel(f, 6, 1), GlyphValue(1, 0, 0));
}

TEST_F(TextPageTest, StopsAt512Glyphs) {
  WriteTestFile("textures/MANY.PCX", FontPcx({{2, std::vector<int>(600, 1)}}));
  TextPage* p = CreateTextPage("MANY.PCX", 32);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->font->glyphCount, 512u);
  EXPECT_EQ(p->font->glyphs[511].x, 1 + 2 * 511);
}

TEST_F(TextPageTest, TheGeneratedFontHasEveryCharacterFromTheSpaceOn) {
  std::string error;
  ASSERT_TRUE(GenerateDemoFonts(".", error)) << error;
  TextPage* p = CreateTextPage("HSVDfont.pcx", 64);
  ASSERT_NE(p, nullptr);
  const PageFont* f = p->font;
  ASSERT_EQ(f->glyphCount, 224u);
  for (uint32_t i = 0; i < f->glyphCount; ++i) {
    EXPECT_GE(f->glyphs[i].width, 2) << i;
    EXPECT_EQ(f->glyphs[i].height, 10) << i;
  }
  EXPECT_GT(f->glyphs['W' - 32].width, f->glyphs['i' - 32].width);
  // The HSVD's two lines fit the window the HSVD shows.
  FillTextPage(p, 0);
  EXPECT_LE(DrawTextPageString(p, " IAS\n 120"), 40);
  EXPECT_EQ(p->cursorY, 10);
  // Black is the transparent index, and the ink survives.
  EXPECT_EQ(Pixel(p, 63, 63), 0u);
  bool ink = false;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) ink = ink || p->texture->palette[Pixel(p, x, y)] == 0xFFFFFF;
  EXPECT_TRUE(ink);
  EXPECT_EQ(BuildHsvdFontPcx(), BuildHsvdFontPcx());
}

TEST_F(TextPageTest, EveryPageHasItsOwnTextureAndPagesShareTheirFont) {
  TextPage* a = CreateTextPage("T.PCX", 64);
  TextPage* b = CreateTextPage("t.pcx", 64);
  TextPage* c = CreateTextPage("T.PCX", 128);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->font, b->font);
  EXPECT_EQ(a->font, c->font);
  EXPECT_NE(GetTextPageTexture(a), GetTextPageTexture(b));
  EXPECT_NE(a->surface.pixels, b->surface.pixels);
  int listed = 0;
  for (TextureRecord* t = gTextureList; t; t = t->next)
    if (!std::strcmp(t->name, "@@@PAGE@@@")) ++listed;
  EXPECT_EQ(listed, 3);
  EXPECT_EQ(c->surface.width, 128);
  EXPECT_EQ(c->rightMargin, 128);
  FillTextPage(a, 0);
  FillTextPage(b, 0xFFFFFF);
  EXPECT_NE(Pixel(a, 5, 5), Pixel(b, 5, 5));
  EXPECT_EQ(GetTextPageTexture(nullptr), nullptr);
}

TEST_F(TextPageTest, RefusesWhatItCannotLoad) {
  FontPalette pal;
  std::vector<uint8_t> four(16, 1);
  std::string good = EncodePcx8(4, 4, four.data(), pal.bytes);
  std::string notPcx = good;
  notPcx[0] = 9;
  std::string fourBit = good;
  fourBit[3] = 4;
  std::string wide = good;  // claims 4097 x 4 over four pixels' data
  wide[8] = char(0x00), wide[9] = char(0x10);
  std::string huge = good;  // claims 4096 x 4096
  huge[8] = huge[10] = char(0xFF), huge[9] = huge[11] = char(0x0F);
  std::string cut = good.substr(0, 129) + good.substr(good.size() - 769);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {{"NOTPCX.PCX", notPcx}, {"FOURBIT.PCX", fourBit}, {"WIDE.PCX", wide},
               {"HUGE.PCX", huge},     {"CUT.PCX", cut},         {"SHORT.PCX", good.substr(0, 100)}};
  for (const Case& c : cases) {
    WriteTestFile(std::string("textures/") + c.name, c.bytes);
    EXPECT_EQ(CreateTextPage(c.name, 64), nullptr) << c.name;
  }
  EXPECT_EQ(CreateTextPage("MISSING.PCX", 64), nullptr);
  EXPECT_EQ(CreateTextPage("T.PCX", 48), nullptr);  // no class of that size
  WriteTestFile("textures/GOOD.PCX", good);
  EXPECT_NE(CreateTextPage("GOOD.PCX", 64), nullptr);
}

TEST_F(TextPageTest, WritesAtTheCursorWrapsAndFeedsLines) {
  TextPage* p = CreateTextPage("T.PCX", 64);
  ASSERT_NE(p, nullptr);
  FillTextPage(p, 0);
  SetTextCursor(p, 3, 5);
  EXPECT_EQ(DrawTextPageString(p, "!"), 10);
  ExpectGlyphAt(p, 1, 3, 5, 0);
  EXPECT_EQ(p->cursorX, 13);

  // Glyphs that would cross the right margin start a new line at the left
  // margin; the line is as tall as its tallest glyph.
  SetTextCursor(p, 3, 5);
  EXPECT_EQ(DrawTextPageString(p, "!!!!!!#"), 6 * 10 + 3);
  ExpectGlyphAt(p, 3, 3, 5 + 8, 0, false);  // last: the first glyph of the new line
  EXPECT_EQ(p->cursorX, 3 + 3);
  EXPECT_EQ(p->cursorY, 5 + 8);
  EXPECT_EQ(p->lineHeight, 12);
  DrawTextPageString(p, "\n");
  EXPECT_EQ(p->cursorX, 3);
  EXPECT_EQ(p->cursorY, 5 + 8 + 12);

  // A line feed right after setting the cursor moves nothing down.
  SetTextCursor(p, 7, 9);
  DrawTextPageString(p, "\n\n");
  EXPECT_EQ(p->cursorY, 9);

  // Spaces never wrap; codes without a glyph are skipped.
  SetTextCursor(p, 50, 0);
  EXPECT_EQ(DrawTextPageString(p, "     \x01\x7F\xFF"), 20);
  EXPECT_EQ(p->cursorX, 70);
  EXPECT_EQ(p->cursorY, 0);
  EXPECT_EQ(p->lineHeight, 8);

  EXPECT_EQ(DrawTextPageString(nullptr, "!"), 0);
  EXPECT_EQ(DrawTextPageString(p, nullptr), 0);
  SetTextCursor(nullptr, 1, 1);
  FillTextPage(nullptr, 0);
}

// Glyphs at and beyond every edge, and at negative cursors: only the part
// on the page is written (AddressSanitizer watches the rest).
TEST_F(TextPageTest, ClipsGlyphsToThePage) {
  TextPage* p = CreateTextPage("T.PCX", 32);
  ASSERT_NE(p, nullptr);
  struct Case {
    int32_t x, y;
  } cases[] = {{0, 0},   {25, 3},    {3, 27},  {25, 27},  {-4, 2},   {2, -5},  {-9, -7},
               {31, 31}, {32, 0},    {0, 32},  {-10, 0},  {0, -8},   {1000, 1000},
               {INT32_MIN, INT32_MIN}, {INT32_MAX - 3, 4}, {4, INT32_MAX - 3}};
  for (const Case& c : cases) {
    FillTextPage(p, 0);
    SetTextCursor(p, c.x, c.y);
    EXPECT_EQ(DrawTextPageString(p, "!"), 10);
    ExpectGlyphAt(p, 1, c.x, c.y, 0);
  }
  // Long lines keep their cursor in range.
  SetTextCursor(p, INT32_MAX - 3, INT32_MAX - 3);
  std::string spaces(300, ' ');
  DrawTextPageString(p, (spaces + "\n!\n!").c_str());
  EXPECT_EQ(p->cursorY, INT32_MAX);
}

TEST_F(TextPageTest, FillsWithTheNearestPaletteEntryAndResetsTheCursor) {
  TextPage* p = CreateTextPage("T.PCX", 64);
  ASSERT_NE(p, nullptr);
  // Entry i is (i, 255 - i, 0x40) apart from the key.
  SetTextCursor(p, 9, 9);
  DrawTextPageString(p, "!");
  FillTextPage(p, 0x649B40);
  EXPECT_EQ(p->cachedPixel, 100u);
  EXPECT_EQ(p->cursorX, 0);
  EXPECT_EQ(p->cursorY, 0);
  EXPECT_EQ(p->leftMargin, 0);
  EXPECT_EQ(p->lineHeight, 0);
  ExpectGlyphAt(p, 0, 64, 64, 100);  // no glyph: all fill
  // The same colour again reuses the cached value.
  p->cachedPixel = 77;
  FillTextPage(p, 0x649B40);
  EXPECT_EQ(Pixel(p, 10, 10), 77u);
  FillTextPage(p, 0x000000);
  EXPECT_EQ(p->cachedPixel, 0u);  // black: the transparent entry
}

TEST_F(TextPageTest, QueuedItemsAreAppliedInOrder) {
  TextPage* p = CreateTextPage("T.PCX", 64);
  ASSERT_NE(p, nullptr);
  InitTextDrawQueue();
  ASSERT_EQ(gTextDrawQueue.Push(p, 1, 0x649B40, 1, 4, 6, 1, "!"), 1);
  ASSERT_EQ(gTextDrawQueue.Push(p, 0, 0, 1, 30, 30, 0, "!"), 1);  // text flag clear
  EXPECT_EQ(DrawQueuedTexts(), 2);
  ExpectGlyphAt(p, 1, 4, 6, 100);
  EXPECT_EQ(p->cursorX, 30);
  EXPECT_EQ(DrawQueuedTexts(), 0);
}

TEST_F(TextPageTest, WritingMarksTheTextureForUpload) {
  TextPage* p = CreateTextPage("T.PCX", 64);
  ASSERT_NE(p, nullptr);
  CreateTextureSlot(p->texture->cls);
  ASSERT_NE(BindTexture(p->texture), 0u);
  ASSERT_EQ(p->texture->slot->reload, 0);
  DrawTextPageString(p, "!");
  EXPECT_EQ(p->texture->slot->reload, 1);
  BindTexture(p->texture);
  FillTextPage(p, 0);
  EXPECT_EQ(p->texture->slot->reload, 1);
}

// Without palettised textures the font is packed into the page's format.
class TextPageRgbTest : public TextPageTest {
 protected:
  static RenderDeviceOptions NoPalette() {
    RenderDeviceOptions o = ScopedRenderer::SmallOptions();
    o.offerPalettised = false;
    return o;
  }
  TextPageRgbTest() : TextPageTest(NoPalette()) {}
};

TEST_F(TextPageRgbTest, PacksFontAndFillForTheFormat) {
  TextPage* p = CreateTextPage("T.PCX", 64);
  ASSERT_NE(p, nullptr);
  const TextureFormatDesc& f = p->surface.format;
  ASSERT_GT(f.bitsPerPixel, 8u);
  EXPECT_FALSE(p->texture->hasPalette);
  EXPECT_EQ(p->font->bytesPerPixel, int((f.bitsPerPixel + 7) / 8));
  FillTextPage(p, 0x00FF00);
  EXPECT_EQ(Pixel(p, 0, 0), f.gMask);
  FillTextPage(p, 0xFF0000);
  EXPECT_EQ(Pixel(p, 63, 63), f.rMask);
  SetTextCursor(p, -2, 60);
  DrawTextPageString(p, "!");
  ExpectGlyphAt(p, 1, -2, 60, f.rMask);
}

}  // namespace
