/*
 * Checks how DisplaySurface clips, keys, loses and flips its images, and how the BMP encoder
 * stores them. The blit tests give each source pixel its own value, blit, and compare a snapshot
 * of the destination with what Expected works out pixel by pixel, so a clipping slip shows up as a
 * wrong pixel. The parameterised tests run once for each of two pixel formats. Refused calls must
 * return a failure status and leave the pixels as they were.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/Bmp.h"
#include "platform/Surface.h"

namespace {

constexpr int kDstW = 16, kDstH = 12, kSrcW = 8, kSrcH = 6;
// Pattern gives this value only at column 89, row 89, which no surface here reaches, so background
// and copied pixels can't be confused.
constexpr uint32_t kBackground = 0x5A5A;

// The + 1 keeps every value nonzero, so a copied pixel differs from the 0 of a fresh surface.
// Pixel 5,0 gives 0x0106: column + 1 in the low byte, row + 1 in the next.
uint32_t Pattern(int x, int y) { return static_cast<uint32_t>((x + 1) | ((y + 1) << 8)); }

std::vector<uint32_t> Snapshot(const DisplaySurface& s) {
  std::vector<uint32_t> v;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) v.push_back(s.PixelAt(x, y));
  return v;
}

void FillPattern(DisplaySurface& s) {
  // The lock only proves that the surface is usable; the pixels go in through one-pixel fills. A
  // failed ASSERT leaves just this helper, and the calling test runs on.
  SurfacePixels p;
  ASSERT_EQ(s.Lock(&p), kSurfaceOk);
  s.Unlock();
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) {
      SurfaceRect r{x, y, x + 1, y + 1};
      s.Fill(&r, Pattern(x, y));
    }
}

// What a blit must leave: every source pixel of the rectangle that lies on
// the source lands at its offset when that lies on the destination.
std::vector<uint32_t> Expected(const std::vector<uint32_t>& before, const DisplaySurface& src,
                               SurfaceRect r, int x, int y, bool keyed) {
  std::vector<uint32_t> want = before;
  for (int64_t sy = std::max<int64_t>(r.top, 0); sy < std::min<int64_t>(r.bottom, src.Height());
       ++sy)
    for (int64_t sx = std::max<int64_t>(r.left, 0); sx < std::min<int64_t>(r.right, src.Width());
         ++sx) {
      // Needs 64 bits: with r.left = INT_MIN, source column 0 is 2147483648 columns from the edge.
      // With r.left = INT_MIN / 2 and x = INT_MIN / 2 + 3 it lands at dx = 3.
      int64_t dx = x + (sx - r.left), dy = y + (sy - r.top);
      if (dx < 0 || dy < 0 || dx >= kDstW || dy >= kDstH) continue;
      uint32_t v = src.PixelAt(static_cast<int>(sx), static_cast<int>(sy));
      if (keyed && v == src.ColourKey()) continue;
      want[static_cast<size_t>(dy * kDstW + dx)] = v;
    }
  return want;
}

// x, y is where the rectangle's own top-left corner goes, even if that corner is off the source:
// {-2, -2, 4, 4} at 0, 0 puts source pixel 0,0 at 2,2.
struct BlitCase {
  const char* what;
  SurfaceRect src;
  int x, y;
};

const SurfaceRect kAll{0, 0, kSrcW, kSrcH};
const BlitCase kBlitCases[] = {
    {"inside", kAll, 4, 3},
    {"off the left edge", kAll, -3, 2},
    {"off the top edge", kAll, 2, -4},
    {"off the right edge", kAll, 12, 2},
    {"off the bottom edge", kAll, 2, 9},
    {"off the top-left corner", kAll, -3, -3},
    {"off the bottom-right corner", kAll, 13, 10},
    {"larger than the destination", {0, 0, kSrcW, kSrcH}, -1, -1},
    {"wholly left", kAll, -8, 0},
    {"wholly right", kAll, kDstW, 0},
    {"wholly below", kAll, 0, kDstH},
    {"wholly above", kAll, 0, -kSrcH},
    {"far away", kAll, INT_MIN, INT_MAX},
    {"source rectangle before the source", {-2, -2, 4, 4}, 0, 0},
    {"source rectangle past the source", {6, 4, 12, 10}, 5, 5},
    {"source rectangle beside the source", {kSrcW, 0, kSrcW + 4, 4}, 0, 0},
    {"empty source rectangle", {3, 3, 3, 5}, 1, 1},
    {"huge source rectangle, all off target", {INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2},
     0, 0},
    {"huge source rectangle, aligned", {INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2},
     INT_MIN / 2 + 3, INT_MIN / 2 + 2},
    {"extreme edges", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 0, 0},
};

class SurfaceBlitTest : public ::testing::TestWithParam<PixelFormat> {};

TEST_P(SurfaceBlitTest, ClipsToBothSurfaces) {
  for (bool keyed : {false, true}) {
    for (const BlitCase& c : kBlitCases) {
      DisplaySurface dst(kDstW, kDstH, GetParam());
      DisplaySurface src(kSrcW, kSrcH, GetParam());
      dst.Fill(nullptr, kBackground);
      FillPattern(src);
      // One pixel and a whole column carry the key.
      src.SetColourKey(Pattern(5, 0));
      // Pixel 2,3 gets the same 0x0106 as pixel 5,0, so a keyed blit must leave out both.
      SurfaceRect one{2, 3, 3, 4};
      src.Fill(&one, Pattern(5, 0));
      std::vector<uint32_t> before = Snapshot(dst);
      // The key is set in both rounds; without the flag the blit must ignore it and copy those
      // pixels too.
      uint32_t flags = keyed ? kBlitSourceColourKey : 0;
      EXPECT_EQ(dst.Blit(c.x, c.y, src, &c.src, flags), kSurfaceOk) << c.what;
      EXPECT_EQ(Snapshot(dst), Expected(before, src, c.src, c.x, c.y, keyed))
          << c.what << (keyed ? " (keyed)" : "");
    }
  }
}

TEST_P(SurfaceBlitTest, RectangleFormNeedsEqualSizes) {
  DisplaySurface dst(kDstW, kDstH, GetParam());
  DisplaySurface src(kSrcW, kSrcH, GetParam());
  FillPattern(src);
  // Both rectangles are 8 by 6. Clipping cuts two columns and three rows, so source pixel 2,3
  // lands at 0,0.
  SurfaceRect d{-2, -3, 6, 3}, s{0, 0, 8, 6};
  std::vector<uint32_t> want = Expected(Snapshot(dst), src, s, -2, -3, false);
  EXPECT_EQ(dst.Blit(&d, src, &s), kSurfaceOk);
  EXPECT_EQ(Snapshot(dst), want);
  SurfaceRect stretched{0, 0, 16, 12};
  EXPECT_EQ(dst.Blit(&stretched, src, &s), kSurfaceFailed);
  EXPECT_EQ(Snapshot(dst), want);
}

TEST_P(SurfaceBlitTest, MalformedAndMismatchedAreRefused) {
  DisplaySurface dst(kDstW, kDstH, GetParam());
  DisplaySurface src(kSrcW, kSrcH, GetParam());
  FillPattern(src);
  std::vector<uint32_t> before = Snapshot(dst);
  // Edges in the wrong order are an error, unlike the empty rectangle {3, 3, 3, 5} above, which is
  // accepted and copies nothing.
  SurfaceRect inverted{5, 5, 2, 2};
  EXPECT_EQ(dst.Blit(0, 0, src, &inverted), kSurfaceFailed);
  EXPECT_EQ(dst.Fill(&inverted, 1), kSurfaceFailed);
  PixelFormat other = GetParam() == PixelFormat::Xrgb8888 ? PixelFormat::Rgb565
                                                           : PixelFormat::Xrgb8888;
  DisplaySurface foreign(kSrcW, kSrcH, other);
  EXPECT_EQ(dst.Blit(0, 0, foreign, nullptr), kSurfaceFailed);
  DisplaySurface empty(0, 5, GetParam());
  EXPECT_FALSE(empty.Valid());
  EXPECT_EQ(dst.Blit(0, 0, empty, nullptr), kSurfaceFailed);
  EXPECT_EQ(empty.Blit(0, 0, src, nullptr), kSurfaceFailed);
  EXPECT_EQ(Snapshot(dst), before);
}

TEST_P(SurfaceBlitTest, OverlappingBlitOntoItself) {
  // The shifts go both ways because the copying order matters. Moving by 3, 0 from left to right
  // would overwrite column 3 before it is read, and column 6 would get 0x0101 instead of 0x0104.
  // The reference blit reads from a separate copy and can't suffer from this.
  for (auto [x, y] : {std::pair{2, 1}, std::pair{-1, -2}, std::pair{3, 0}, std::pair{-2, 0}}) {
    for (bool keyed : {false, true}) {
      DisplaySurface s(kSrcW, kSrcH, GetParam());
      FillPattern(s);
      s.SetColourKey(Pattern(0, 0));
      DisplaySurface copy(kSrcW, kSrcH, GetParam());
      FillPattern(copy);
      copy.SetColourKey(Pattern(0, 0));
      DisplaySurface want(kSrcW, kSrcH, GetParam());
      FillPattern(want);
      ASSERT_EQ(want.Blit(x, y, copy, nullptr, keyed ? kBlitSourceColourKey : 0), kSurfaceOk);
      ASSERT_EQ(s.Blit(x, y, s, nullptr, keyed ? kBlitSourceColourKey : 0), kSurfaceOk);
      EXPECT_EQ(Snapshot(s), Snapshot(want)) << x << "," << y << (keyed ? " keyed" : "");
    }
  }
}

TEST_P(SurfaceBlitTest, FillIsClipped) {
  // {INT_MIN, 5, INT_MAX, 6} is wider than an int can say, yet must fill just row 5. {20, 0, 30,
  // 5} is off the right edge, so its changed part is empty.
  struct Case {
    SurfaceRect r;
    int x0, y0, x1, y1;  // the part that changes
  } cases[] = {
      {{2, 3, 5, 7}, 2, 3, 5, 7},         {{-4, -4, 2, 2}, 0, 0, 2, 2},
      {{14, 10, 40, 40}, 14, 10, 16, 12}, {{20, 0, 30, 5}, 0, 0, 0, 0},
      {{INT_MIN, 5, INT_MAX, 6}, 0, 5, 16, 6},
  };
  for (const Case& c : cases) {
    DisplaySurface s(kDstW, kDstH, GetParam());
    EXPECT_EQ(s.Fill(&c.r, 7), kSurfaceOk);
    for (int y = 0; y < kDstH; ++y)
      for (int x = 0; x < kDstW; ++x) {
        bool in = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
        ASSERT_EQ(s.PixelAt(x, y), in ? 7u : 0u) << x << "," << y;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, SurfaceBlitTest,
                         ::testing::Values(PixelFormat::Rgb565, PixelFormat::Xrgb8888));

TEST(SurfaceTest, LostSurfacesRefuseUntilRestored) {
  DisplaySurface a(4, 4, PixelFormat::Rgb565), b(4, 4, PixelFormat::Rgb565);
  a.Fill(nullptr, 3);
  SurfacePixels p;
  struct Case {
    DisplaySurface* lost;
  } cases[] = {{&a}, {&b}};
  // Each round loses one surface: first a, the blit's source, then b, its destination. The restore
  // at the end leaves the next round with a single lost surface.
  for (const Case& c : cases) {
    c.lost->MarkLost();
    EXPECT_EQ(b.Blit(0, 0, a, nullptr), kSurfaceLost);
    EXPECT_EQ(c.lost->Fill(nullptr, 9), kSurfaceLost);
    EXPECT_EQ(c.lost->Lock(&p), kSurfaceLost);
    EXPECT_EQ(c.lost->Restore(), kSurfaceOk);
    EXPECT_FALSE(c.lost->IsLost());
  }
  EXPECT_EQ(b.PixelAt(1, 1), 0u);
  EXPECT_EQ(a.PixelAt(1, 1), 3u) << "memory is kept";
  EXPECT_EQ(b.Blit(0, 0, a, nullptr), kSurfaceOk);
  EXPECT_EQ(b.PixelAt(1, 1), 3u);
}

TEST(SurfaceTest, FlipSwapsTheImages) {
  auto primary = DisplaySurface::CreateFlippingPrimary(4, 3, PixelFormat::Rgb565, false);
  ASSERT_TRUE(primary);
  DisplaySurface* back = primary->GetAttachedBackBuffer();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetAttachedBackBuffer(), nullptr);
  back->Fill(nullptr, 0x1234);
  // The images change places while the objects keep their roles: back is still the back buffer and
  // now holds the zeros.
  EXPECT_EQ(primary->Flip(), kSurfaceOk);
  EXPECT_EQ(primary->PixelAt(3, 2), 0x1234u);
  EXPECT_EQ(back->PixelAt(3, 2), 0u);

  SurfacePixels p;
  ASSERT_EQ(back->Lock(&p), kSurfaceOk);
  EXPECT_EQ(primary->Flip(), kSurfaceFailed) << "no flip under a lock";
  back->Unlock();
  back->MarkLost();
  EXPECT_EQ(primary->Flip(), kSurfaceLost);
  back->Restore();
  EXPECT_EQ(primary->Flip(), kSurfaceOk);
  // Had just one of the two refused flips swapped the images, 0x1234 would be here.
  EXPECT_EQ(primary->PixelAt(0, 0), 0u);
  EXPECT_EQ(back->Flip(), kSurfaceFailed) << "a back buffer does not flip";
}

TEST(BmpTest, TwentyFourBitBottomUpPadded) {
  DisplaySurface s(3, 2, PixelFormat::Xrgb8888);
  SurfaceRect top{0, 0, 3, 1};
  s.Fill(&top, 0x102030);
  SurfaceRect dot{2, 1, 3, 2};
  s.Fill(&dot, 0xFF0000);
  SurfacePixels p;
  ASSERT_EQ(s.Lock(&p), kSurfaceOk);
  std::string bmp;
  EncodeBmp24(p, bmp);
  s.Unlock();
  // char may be signed; without the uint8_t step a byte above 0x7F would spread its sign over the
  // higher bytes.
  auto u32 = [&](size_t at) {
    return uint32_t(uint8_t(bmp[at])) | uint32_t(uint8_t(bmp[at + 1])) << 8 |
           uint32_t(uint8_t(bmp[at + 2])) << 16 | uint32_t(uint8_t(bmp[at + 3])) << 24;
  };
  // Three pixels take 9 bytes, padded to 12, so two rows after the 54-byte header make 78. It is
  // an ASSERT because the reads below index into the string.
  ASSERT_EQ(bmp.size(), 54u + 2 * 12);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(u32(2), bmp.size());
  EXPECT_EQ(u32(10), 54u);
  EXPECT_EQ(u32(18), 3u);
  EXPECT_EQ(u32(22), 2u);
  EXPECT_EQ(uint8_t(bmp[28]), 24);
  // First stored row is the bottom one: black, black, red; then padding.
  std::string bottom = bmp.substr(54, 12), topRow = bmp.substr(66, 12);
  // The length is passed because a plain C string would end at its first zero byte.
  EXPECT_EQ(bottom, std::string("\0\0\0\0\0\0\0\0\xFF\0\0\0", 12));
  EXPECT_EQ(topRow, std::string("\x30\x20\x10\x30\x20\x10\x30\x20\x10\0\0\0", 12));
}

TEST(BmpTest, SixteenBitPixelsAreWidened) {
  DisplaySurface s(1, 1, PixelFormat::Rgb565);
  // In 5-6-5 bits white is 31, 63, 31. Plain left shifts would give 248, 252, 248; the encoder
  // must reach 255 in all three.
  s.Fill(nullptr, PackRgb(PixelFormat::Rgb565, 0xFFFFFF));
  SurfacePixels p;
  ASSERT_EQ(s.Lock(&p), kSurfaceOk);
  std::string bmp;
  EncodeBmp24(p, bmp);
  s.Unlock();
  EXPECT_EQ(bmp.substr(54, 3), "\xFF\xFF\xFF");
}

}  // namespace
