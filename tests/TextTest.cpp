/*
 * Draws strings onto small display surfaces with TextFont and judges the result by reading the
 * pixels back. Find reduces a surface to the count and bounding box of one colour, and Colours to
 * the set of raw values present, so the checks need no reference pictures. The TextTest cases run
 * once per pixel format listed at the suite's instantiation, and expected colours go through
 * PackRgb for that format. The last test needs no surface and looks at font creation and metrics
 * alone.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/Surface.h"
#include "platform/Text.h"

namespace {

constexpr uint32_t kGrey = 0x808080;

struct Ink {
  int count = 0;
  // The starting bounds are inverted, so the first matching pixel replaces them. If the colour is
  // absent, count stays 0 and minX stays above maxX.
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
};

// Where the surface holds the colour.
Ink Find(const DisplaySurface& s, uint32_t rgb) {
  Ink ink;
  // Compares packed values, not RGB: in Rgb565 several RGB colours share one value, so test
  // colours must stay distinct after packing.
  uint32_t v = PackRgb(s.Format(), rgb);
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      if (s.PixelAt(x, y) == v) {
        ++ink.count;
        ink.minX = std::min(ink.minX, x);
        ink.minY = std::min(ink.minY, y);
        ink.maxX = std::max(ink.maxX, x);
        ink.maxY = std::max(ink.maxY, y);
      }
  return ink;
}

std::set<uint32_t> Colours(const DisplaySurface& s) {
  std::set<uint32_t> c;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) c.insert(s.PixelAt(x, y));
  return c;
}

class TextTest : public ::testing::TestWithParam<PixelFormat> {
 protected:
  void SetUp() override {
    arial_ = TextFont::Create("Arial", 20, 400);
    ASSERT_TRUE(arial_) << "fonts-liberation or fonts-dejavu-core missing";
  }
  std::unique_ptr<TextFont> arial_;
};

TEST_P(TextTest, TransparentTextInItsCell) {
  DisplaySurface s(200, 60, GetParam());
  s.Fill(nullptr, PackRgb(GetParam(), kGrey));
  ASSERT_EQ(arial_->Draw(s, 10, 20, "Hg\xE9", 0xFF0000), kSurfaceOk);
  // A set of exactly two values also rules out blended edge pixels, since one smoothed pixel would
  // add a third.
  std::set<uint32_t> want = {PackRgb(GetParam(), kGrey), PackRgb(GetParam(), 0xFF0000)};
  EXPECT_EQ(Colours(s), want) << "only ink on an untouched background";
  Ink red = Find(s, 0xFF0000);
  EXPECT_GT(red.count, 20);
  EXPECT_GE(red.minX, 10);
  EXPECT_LT(red.maxX, 10 + arial_->TextWidth("Hg\xE9"));
  EXPECT_GE(red.minY, 20);
  EXPECT_LT(red.maxY, 20 + arial_->Height());
  // The descender of g reaches below the baseline, H's top sits near the top.
  EXPECT_GT(red.maxY, 20 + arial_->Ascent());
  EXPECT_LT(red.minY, 20 + arial_->Height() / 3);
}

TEST_P(TextTest, OpaqueTextFillsItsCell) {
  DisplaySurface s(200, 60, GetParam());
  uint32_t blue = 0x0000FF;
  ASSERT_EQ(arial_->Draw(s, 5, 7, "Wide", 0xFFFFFF, &blue), kSurfaceOk);
  Ink bg = Find(s, blue), fg = Find(s, 0xFFFFFF);
  int w = arial_->TextWidth("Wide"), h = arial_->Height();
  EXPECT_EQ(bg.minX, 5);
  EXPECT_EQ(bg.minY, 7);
  EXPECT_EQ(bg.maxX, 5 + w - 1);
  EXPECT_EQ(bg.maxY, 7 + h - 1);
  // The sum matches only if each pixel of the cell is either background or ink; the bounds above
  // have already tied the background to the cell.
  EXPECT_EQ(bg.count + fg.count, w * h);
}

TEST_P(TextTest, CodePage1252AtTheEdge) {
  auto inkOf = [&](const char* text) {
    DisplaySurface s(60, 30, GetParam());
    arial_->Draw(s, 2, 2, text, 0xFFFFFF);
    return Find(s, 0xFFFFFF).count;
  };
  EXPECT_GT(inkOf("\x80"), 10) << "euro sign";
  EXPECT_NE(inkOf("\xE9"), inkOf("e")) << "e acute is not e";
  EXPECT_GT(inkOf("\xE9"), inkOf("e"));
  // Zero ink means no placeholder box is drawn for a byte without a character.
  EXPECT_EQ(inkOf("\x81"), 0) << "unassigned byte";
  EXPECT_EQ(arial_->TextWidth(""), 0);
  // The -1 turns the comparison into "at least as wide as the unaccented letters".
  EXPECT_GT(arial_->TextWidth("\xC4\xD6\xDC"), arial_->TextWidth("AOU") - 1);
}

TEST_P(TextTest, ClippedAtEveryEdge) {
  struct Case {
    int x, y;
  } cases[] = {{-8, 5}, {5, -10}, {50, 5}, {5, 20}, {-1000, -1000}, {1 << 30, 1 << 30},
               {-(1 << 30), 3}};
  // Text partly or wholly off the surface still counts as success. The offsets of 1 << 30 lie far
  // outside, yet leave room in an int for adding the text's width.
  for (const Case& c : cases) {
    DisplaySurface s(60, 30, GetParam());
    uint32_t bg = 0x00FF00;
    EXPECT_EQ(arial_->Draw(s, c.x, c.y, "Clip W", 0xFFFFFF, &bg), kSurfaceOk);
    EXPECT_EQ(arial_->Draw(s, c.x, c.y, "Clip W", 0xFFFFFF), kSurfaceOk);
  }
  DisplaySurface lost(10, 10, GetParam());
  lost.MarkLost();
  EXPECT_EQ(arial_->Draw(lost, 0, 0, "x", 0xFFFFFF), kSurfaceLost);
}

// The 16-bit and 32-bit formats give the pixel checks two different pixel sizes.
INSTANTIATE_TEST_SUITE_P(Formats, TextTest,
                         ::testing::Values(PixelFormat::Rgb565, PixelFormat::Xrgb8888));

TEST(TextFontTest, FacesAndHeights) {
  struct Case {
    const char* face;
    int height, weight;
  } cases[] = {{"Arial", 14, 400}, {"ARIAL", 20, 400}, {"verdana", 16, 700}, {"nonesuch", 12, 400}};
  // Face names match in either case, and an unknown face still yields a font of the requested
  // height; a height of 0 yields none.
  for (const Case& c : cases) {
    auto f = TextFont::Create(c.face, c.height, c.weight);
    ASSERT_TRUE(f) << c.face;
    EXPECT_EQ(f->Height(), c.height);
    EXPECT_GT(f->Ascent(), c.height / 2);
    EXPECT_LE(f->Ascent(), c.height);
  }
  EXPECT_FALSE(TextFont::Create("Arial", 0, 400));
  // Bold is wider.
  EXPECT_GT(TextFont::Create("verdana", 16, 700)->TextWidth("mmmm"),
            TextFont::Create("verdana", 16, 400)->TextWidth("mmmm"));
}

}  // namespace
