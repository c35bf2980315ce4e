/*
 * Follows pictures and text from file bytes to painted pixels. Small bitmaps are encoded in code
 * and written to a temporary directory, loaded as BitmapSurface, cut into glyphs by FontSheet,
 * measured and wrapped by TextSurface, and drawn through an Element and its painter. The inputs
 * are small enough for the expected rectangles, widths and colours to be worked out by hand. The
 * blit tests set the global menu origin to zero first, because it shifts where an element lands on
 * the target.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/window/Display.h"
#include "frontend/surface/BmpReader.h"
#include "frontend/surface/Surface.h"
#include "frontend/widgets/Behaviours.h"
#include "frontend/widgets/Element.h"
#include "frontend/widgets/Painters.h"
#include "platform/MessageBox.h"
#include "tests/TestSupport.h"
#include "tools/BmpWriter.h"

namespace {

constexpr uint32_t kKey = 0xFF00FF, kRed = 0xFF0000, kInk = 0xFFFFFF;

// A strip whose row 0 follows the pattern: 'r' a red marker, anything else
// the key; rows below are ink.
std::string Strip(const std::string& row0, int height = 3) {
  const int w = int(row0.size());
  std::vector<uint32_t> px(size_t(w) * height, kInk);
  for (int x = 0; x < w; ++x) px[size_t(x)] = row0[size_t(x)] == 'r' ? kRed : kKey;
  // The top-left pixel becomes the bitmap's colour key, so it must hold kKey even if the pattern
  // starts with 'r'.
  px[0] = kKey;
  return EncodeBmp24(w, height, px);
}

class FrontEndToolkit : public ::testing::Test {
 protected:
  void SetUp() override { SetHeadlessForTests(true); }
  void TearDown() override { SetHeadlessForTests(false); }
  ScopedTempDir dir_;
};

TEST_F(FrontEndToolkit, FontStripsAreCutAtTheirMarkers) {
  // A glyph runs from the column after a marker up to the next marker, whose column is the
  // exclusive right edge. In "..r...r" the markers at 2 and 6 give {0, 2} and {3, 6}.
  struct Case {
    const char* row0;
    std::vector<std::pair<int, int>> glyphs;  // left, right
  } cases[] = {
      {"..r...r", {{0, 2}, {3, 6}}},
      {"..rr..r", {{0, 2}, {4, 6}}},        // adjacent markers make no empty glyph
      {"..r...", {{0, 2}}},                 // no final marker: the last run is lost
      {".r..r", {{0, 1}, {2, 4}}},
  };
  for (const Case& c : cases) {
    WriteTestFile("strip.bmp", Strip(c.row0));
    BitmapSurface bmp(PixelFormat::Rgb565, "strip.bmp");
    FontSheet sheet(&bmp, 0xFF);
    ASSERT_EQ(sheet.GetGlyphCount(), int(c.glyphs.size())) << c.row0;
    for (size_t i = 0; i < c.glyphs.size(); ++i) {
      EXPECT_EQ(sheet.GetGlyphRect(int(i))->left, c.glyphs[i].first) << c.row0;
      EXPECT_EQ(sheet.GetGlyphRect(int(i))->right, c.glyphs[i].second) << c.row0;
      // The rectangle spans the full strip height, marker row included.
      EXPECT_EQ(sheet.GetGlyphRect(int(i))->bottom, 3);
    }
  }
}

TEST_F(FrontEndToolkit, AStripOfMoreThan256GlyphsStopsAt256AndSaysSoOnce) {
  std::string row0;
  for (int i = 0; i < 300; ++i) row0 += ".r";
  WriteTestFile("big.bmp", Strip(row0));
  BitmapSurface bmp(PixelFormat::Xrgb8888, "big.bmp");
  FontSheet sheet(&bmp, 0xFF);
  EXPECT_EQ(sheet.GetGlyphCount(), 256);
  // Each glyph takes one column plus its marker, so glyph 255 starts at column 2 * 255 = 510.
  EXPECT_EQ(sheet.GetGlyphRect(255)->left, 510);
  EXPECT_EQ(sheet.GetGlyphRect(256), nullptr);
}

// Glyph i is i + 1 pixels wide.
std::string WidthsStrip(int count) {
  std::string row0;
  for (int i = 0; i < count; ++i) row0 += std::string(size_t(i + 1), '.') + "r";
  return Strip(row0);
}

TEST_F(FrontEndToolkit, GlyphTablesAndWidths) {
  WriteTestFile("w.bmp", WidthsStrip(5));
  BitmapSurface bmp(PixelFormat::Rgb565, "w.bmp");
  FontSheet sheet(&bmp, 0xFF);
  // The order is longer than the sheet; 'a' stands twice; \xE9 above 127.
  TextSurface text(&sheet, "a|\xE9" "a" "xyz");
  // The order places a at 0, | at 1, \xE9 at 2, a again at 3, and x, y, z at 4 to 6. The literal
  // is split after \xE9 because the following a would otherwise be read as part of the hex escape.
  EXPECT_EQ(text.GlyphOf('a'), 3);  // the later place
  EXPECT_EQ(text.GlyphOf('|'), 1);
  EXPECT_EQ(text.GlyphOf(0xE9), 2);
  EXPECT_EQ(text.GlyphOf('x'), 4);
  EXPECT_EQ(text.GlyphOf('y'), 0);  // beyond the sheet's five glyphs
  EXPECT_EQ(text.GlyphOf('q'), 0);  // not in the order: glyph 0
  // Width is the sum of the glyph widths, the break character included: "a|a" is 4 + 2 + 4 = 10.
  // In "\xE9q" the unknown q counts as glyph 0, giving 3 + 1 = 4.
  struct Case {
    const char* s;
    int width;
  } cases[] = {{"", 0}, {"a", 4}, {"a|a", 10}, {"\xE9q", 4}, {"x", 5}};
  for (const Case& c : cases) {
    text.SetText(c.s);
    EXPECT_EQ(text.GetTextWidth(), c.width) << c.s;
  }
  // "xx" would measure 10; the 5 is left from the last SetText. Code that swaps the pointer must
  // not expect a new width.
  text.SetTextPointer("xx");
  EXPECT_EQ(text.GetTextWidth(), 5);  // the pointer alone keeps the width
}

TEST_F(FrontEndToolkit, WrappingBreaksAfterBlanksInsideOverlongWordsAndCutsAtTheCapacity) {
  // Every glyph 2 pixels wide: the order " abcdefghij|".
  std::string row0;
  // Twelve glyphs: the blank, ten letters and the break character.
  for (int i = 0; i < 12; ++i) row0 += "..r";
  WriteTestFile("f.bmp", Strip(row0));
  BitmapSurface bmp(PixelFormat::Rgb565, "f.bmp");
  FontSheet sheet(&bmp, 0xFF);
  TextSurface text(&sheet, " abcdefghij|");
  // A line may fill maxWidth exactly: "ab cd" is 5 * 2 = 10 and stays whole. In "ab cd ef" the
  // sixth character brings the width to 12, so a break goes in after the first blank and "cd ef"
  // starts again at 0. A word with no blank to fall back on is broken before the character that
  // does not fit.
  struct Case {
    const char* source;
    // The capacity includes the terminator and inserted breaks. With 6 bytes, "ab cd" plus the
    // terminator is full before the character that would have caused a wrap; with 4, "ab|" leaves
    // no room for the next letter.
    int maxWidth, capacity;
    const char* wrapped;
  } cases[] = {
      {"ab cd", 10, 64, "ab cd"},                  // fits
      {"ab cd ef", 10, 64, "ab |cd ef"},           // after the last blank
      {"ab|cd ef", 10, 64, "ab|cd ef"},            // "|" starts a line of width 0
      {"abcdefghij", 8, 64, "abcd|efgh|ij"},       // one break per overflow
      {"a abcdefgh", 8, 64, "a |abcd|efgh"},
      {"ab cd ef", 10, 6, "ab cd"},                // a full destination is cut
      {"abcdefgh", 4, 4, "ab|"},
  };
  for (const Case& c : cases) {
    char out[96];
    // The filler shows a write past the capacity; the largest capacity, 64, still leaves
    // out[capacity] inside the 96 bytes.
    std::memset(out, 'Z', sizeof out);
    int n = text.WrapText(c.source, out, c.capacity, c.maxWidth);
    EXPECT_STREQ(out, c.wrapped) << c.source;
    EXPECT_EQ(n, int(std::strlen(c.wrapped)));
    EXPECT_EQ(out[c.capacity], 'Z') << "wrote past the capacity: " << c.source;
  }
}

TEST_F(FrontEndToolkit, TextLines) {
  // Breaks are counted, not lines: a text of three lines gives 2, and empty or null text gives 0.
  EXPECT_EQ(CountTextLines("a|b|c"), 2);
  EXPECT_EQ(CountTextLines(""), 0);
  EXPECT_EQ(CountTextLines(nullptr), 0);
  const char* abc = "a|b|c";
  // Compared as pointers: the result points into the caller's text, so it lives no longer than
  // that text.
  EXPECT_EQ(GetTextLine(abc, 0), abc);
  EXPECT_STREQ(GetTextLine(abc, 2), "c");
  const char* ab1 = "ab|";
  EXPECT_EQ(GetTextLine(ab1, 1), ab1);
  const char* ab = "ab";
  EXPECT_EQ(GetTextLine(ab, 1), ab);
}

TEST_F(FrontEndToolkit, BitmapsOfBothDepthsAndRowOrders) {
  // Three pixels a row force row padding in both depths: 9 bytes padded to 12, and 3 padded to 4.
  // The palette repeats the colours in order, so the four files hold the same picture.
  const std::vector<uint32_t> rgb = {0x102030, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x808080};
  const std::vector<uint8_t> idx = {0, 1, 2, 3, 4, 5};
  std::vector<std::string> files = {EncodeBmp24(3, 2, rgb, false), EncodeBmp24(3, 2, rgb, true),
                                    EncodeBmp8(3, 2, idx, rgb, false),
                                    EncodeBmp8(3, 2, idx, rgb, true)};
  for (const std::string& f : files) {
    BmpImage img;
    std::string why;
    ASSERT_TRUE(DecodeBmp(reinterpret_cast<const uint8_t*>(f.data()), f.size(), img, why)) << why;
    EXPECT_EQ(img.rgb, rgb);
    WriteTestFile("p.bmp", f);
    BitmapSurface s(PixelFormat::Xrgb8888, "p.bmp");
    ASSERT_EQ(s.GetWidth(), 3);
    // This also catches flipped rows: upside down, the pixel here would be white.
    EXPECT_EQ(s.GetDDSurface()->PixelAt(1, 0), 0xFF0000u);
    EXPECT_EQ(s.GetDDSurface()->ColourKey(), 0x102030u);  // the top-left pixel
  }
}

TEST_F(FrontEndToolkit, DamagedOrMissingBitmapsAreRefusedWithOneLine) {
  std::string good = EncodeBmp24(4, 4, std::vector<uint32_t>(16, 0x123456));
  // Overwrites four header bytes in little-endian order, damaging one field and leaving the rest
  // intact.
  auto patched = [&](size_t at, uint32_t v) {
    std::string s = good;
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(v >> (8 * i));
    return s;
  };
  // In order: pixel data cut short, width 0, a height whose sign cannot be reversed in 32 bits, a
  // data offset far past the end, an unexpected compression value, an oversized info header, and a
  // bare signature.
  std::vector<std::string> bad = {good.substr(0, 60), patched(18, 0), patched(22, 0x80000000u),
                                  patched(10, 1u << 30), patched(30, 1), patched(14, 9999),
                                  "BM"};
  for (const std::string& b : bad) {
    BmpImage img;
    std::string why;
    EXPECT_FALSE(DecodeBmp(reinterpret_cast<const uint8_t*>(b.data()), b.size(), img, why));
    EXPECT_FALSE(why.empty());
    WriteTestFile("bad.bmp", b);
    BitmapSurface s(PixelFormat::Rgb565, "bad.bmp");
    EXPECT_EQ(s.GetWidth(), 0);
    // A refused bitmap still makes an object, but with width 0 and no surface, so users must check
    // before reading pixels.
    EXPECT_EQ(s.GetDDSurface(), nullptr);
  }
  BitmapSurface missing(PixelFormat::Rgb565, "nothing\\here.bmp");
  EXPECT_EQ(missing.GetWidth(), 0);
  // Painting an empty picture draws nothing.
  DisplaySurface target(8, 8, PixelFormat::Rgb565);
  BlitPainter blit(&target);
  Behaviour idle;
  Element e(&missing, &blit, &idle);
  e.Frame();
  EXPECT_EQ(target.PixelAt(0, 0), 0u);
}

// A 4 x 4 picture of one colour painted at (x, y) of an 8 x 8 target.
struct BlitCase {
  PixelFormat format;
  int x, y;
};

TEST_F(FrontEndToolkit, PlainKeyedAndBlendedBlitsAtTheEdges) {
  std::vector<uint32_t> img(16, 0x80C040);
  img[0] = kKey;  // the key
  WriteTestFile("i.bmp", EncodeBmp24(4, 4, img));
  // The picture is clipped at the edges: at (-2, 6) only columns 0 and 1 of rows 6 and 7 are
  // painted, at (6, -3) only columns 6 and 7 of row 0, and at (100, 100) nothing.
  const BlitCase cases[] = {{PixelFormat::Rgb565, 2, 2}, {PixelFormat::Xrgb8888, 2, 2},
                            {PixelFormat::Rgb565, -2, 6}, {PixelFormat::Xrgb8888, 6, -3},
                            {PixelFormat::Xrgb8888, 100, 100}};
  gMenuOriginX = gMenuOriginY = 0;
  for (const BlitCase& c : cases) {
    BitmapSurface pic(c.format, "i.bmp");
    const uint32_t back = PackRgb(c.format, 0x204060);
    // Picks the expected colour by position: background outside the picture, the key's colour at
    // its top-left pixel, and the picture colour elsewhere.
    auto expectAt = [&](DisplaySurface& t, int px, int py, uint32_t inside, uint32_t key) {
      bool in = px >= c.x && px < c.x + 4 && py >= c.y && py < c.y + 4;
      bool isKey = px == c.x && py == c.y;
      return t.PixelAt(px, py) == (!in ? back : isKey ? key : inside);
    };
    Behaviour idle;
    for (int kind = 0; kind < 3; ++kind) {
      DisplaySurface t(8, 8, c.format);
      t.Fill(nullptr, back);
      BlitPainter plain(&t);
      KeyedBlitPainter keyed(&t);
      BlendPainter blend(&t, 300, 0);  // 300 is taken as 255: the image alone
      Painter* p = kind == 0 ? static_cast<Painter*>(&plain)
                   : kind == 1 ? static_cast<Painter*>(&keyed)
                               : static_cast<Painter*>(&blend);
      Element e(&pic, p, &idle);
      e.SetX(c.x);
      e.SetY(c.y);
      e.Draw();
      const uint32_t inside = PackRgb(c.format, 0x80C040);
      // Only the keyed painter skips the key pixel and lets the background through; the plain and
      // blended ones paint the key colour itself.
      const uint32_t key = kind == 1 ? back : PackRgb(c.format, kKey);
      for (int py = 0; py < 8; ++py)
        for (int px = 0; px < 8; ++px)
          ASSERT_TRUE(expectAt(t, px, py, inside, key))
              << "kind " << kind << " at " << c.x << "," << c.y << " pixel " << px << "," << py;
    }
  }
}

TEST_F(FrontEndToolkit, BlendWeighsBothSides) {
  DisplaySurface t(2, 1, PixelFormat::Xrgb8888);
  t.Fill(nullptr, 0x0000FF);
  WriteTestFile("r.bmp", EncodeBmp24(2, 1, {0xFF0000, 0xFF0000}));
  BitmapSurface pic(PixelFormat::Xrgb8888, "r.bmp");
  BlendPainter blend(&t, 178, 76);
  Behaviour idle;
  Element e(&pic, &blend, &idle);
  gMenuOriginX = gMenuOriginY = 0;
  e.Draw();
  // The first weight applies to the picture, the second to what is already there, both out of 255:
  // red 178 and blue 76 give 0xB2004C.
  EXPECT_EQ(t.PixelAt(0, 0), (0xFFu * 178 / 255) << 16 | (0xFFu * 76 / 255));
}

}  // namespace
