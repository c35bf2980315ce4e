/*
 * Draws whole frames into memory surfaces and reads back pixels, depth and counters to check
 * fades, clears, fog and frame bookkeeping. Drawing happens between BeginRenderFrame, which locks
 * the back buffer, and EndRenderFrame, which applies the fade and unlocks it. Polygons are
 * collected first and reach the device when they are flushed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tests/RendererTestSupport.h"

namespace {

// A square over most of the 64 x 48 screen at camera depth z,
// counter-clockwise on the screen.
void Square(double z, uint32_t colour) {
  std::vector<ClipVertex> v = {ScreenVertex(4, 4, z), ScreenVertex(4, 44, z),
                               ScreenVertex(60, 44, z), ScreenVertex(60, 4, z)};
  EmitPolygon(nullptr, ClipPolygonDepth(MakeRing(v)), colour);
}

int Channel(uint32_t rgb, int shift) { return int((rgb >> shift) & 0xFF); }

TEST(RenderFrameTest, HalfAFadeIsHalfAsBright) {
  struct Case {
    double level;
    uint32_t colour;
    int expected;  // each channel
  } cases[] = {{0.5, 0x000000, 128}, {0.0, 0x000000, 255}, {1.0, 0x000000, 0}, {0.5, 0xFFFFFF, 255}};
  for (const Case& c : cases) {
    ScopedRenderer r;
    ASSERT_EQ(r.ok, 1);
    BeginRenderFrame();
    ClearColour(255, 255, 255);
    SetFade(c.level, c.colour);
    uint64_t ends = r.Counters().sceneEnds;
    EndRenderFrame();
    EXPECT_GT(r.Counters().sceneEnds, ends);
    for (int shift : {0, 8, 16}) {
      // Two opposite corners show that the fade covers the full screen.
      EXPECT_NEAR(Channel(r.surfaces.Rgb(0, 0), shift), c.expected, 1) << c.level;
      EXPECT_NEAR(Channel(r.surfaces.Rgb(63, 47), shift), c.expected, 1) << c.level;
    }
  }
}

TEST(RenderFrameTest, ClearsFillOnlyTheClipRectangle) {
  ScopedRenderer r(64, 48, PixelFormat::Rgb565);
  ASSERT_EQ(r.ok, 1);
  BeginRenderFrame();
  ClearColour(0, 0, 0);
  SetRenderPass(kPassOpaque);
  Square(2.0, 0xFFFFFFFF);  // writes depth everywhere it covers
  // The rectangle covers pixels 8 to 23 each way. Depth inside it goes back to 0, the cleared
  // value, while (30, 30) keeps what the square wrote.
  SetClipRect(8, 8, 16, 16);
  ClearColour(255, 255, 255);
  ClearDepth();
  EndRenderFrame();
  EXPECT_EQ(r.surfaces.Pixel(10, 10), 0xFFFFu);
  EXPECT_EQ(r.surfaces.Pixel(23, 23), 0xFFFFu);
  EXPECT_EQ(r.surfaces.Pixel(2, 2), 0u);
  EXPECT_EQ(r.surfaces.Pixel(24, 24), 0xFFFFu);  // the white square
  EXPECT_EQ(gRenderDevice->DepthAt(10, 10), 0.0f);
  EXPECT_GT(gRenderDevice->DepthAt(30, 30), 0.0f);

  // A viewport's clear colour counts only its low byte, as blue.
  BeginRenderFrame();
  SetClipRect(0, 0, 64, 48);
  uint32_t viewportClear = 0x123456;
  ClearColour(0, 0, int(viewportClear & 0xFF));
  EndRenderFrame();
  EXPECT_EQ(r.surfaces.Pixel(1, 1), PackRgb(PixelFormat::Rgb565, 0x000056));
}

TEST(RenderFrameTest, FogRange) {
  struct Case {
    // A negative start becomes 0, and an end not beyond the start becomes start + 0.1, so the
    // inverse range never divides by zero: (-5, -10) gives 0 and 0.1.
    double start, end;
    double wantStart, wantEnd;
  } cases[] = {{-5, -10, 0, 0.1}, {10, 5, 10, 10.1}, {10, 10, 10, 10.1}, {100, 200, 100, 200}};
  for (const Case& c : cases) {
    SetFog(1, c.start, c.end, 0x808080);
    EXPECT_EQ(gFog.mode, 1);
    EXPECT_DOUBLE_EQ(gFog.start, c.wantStart);
    EXPECT_DOUBLE_EQ(gFog.end, c.wantEnd);
    EXPECT_DOUBLE_EQ(gFog.invRange, 1.0 / (c.wantEnd - c.wantStart));
  }
  SetFog(0, 0, 0, 0);
  EXPECT_EQ(gFog.mode, 0);
}

TEST(RenderFrameTest, FogReachesTheDeviceWithoutWaitingForAPassChange) {
  // Fog may be set before the pass, or while it is already current; the second must not wait for
  // the next pass change to take effect.
  enum Order { FogBeforeFirstPass, FogWhilePassZero, FogSwitchedOff };
  struct Case {
    Order order;
    uint32_t expected;
  } cases[] = {{FogBeforeFirstPass, 0xFF0000}, {FogWhilePassZero, 0xFF0000}, {FogSwitchedOff, 0xFFFFFF}};
  for (const Case& c : cases) {
    ScopedRenderer r;
    ASSERT_EQ(r.ok, 1);
    BeginRenderFrame();
    ClearColour(0, 0, 0);
    if (c.order == FogBeforeFirstPass) {
      SetFog(1, 1, 2, 0xFF0000);
      SetRenderPass(kPassOpaque);
    } else {
      SetRenderPass(kPassOpaque);
      SetFog(1, 1, 2, 0xFF0000);
      if (c.order == FogSwitchedOff) SetFog(0, 0, 0, 0);
    }
    Square(50.0, 0xFFFFFFFF);  // beyond the fog's end: all fog
    FlushAllTextures();
    EndRenderFrame();
    EXPECT_EQ(r.surfaces.Rgb(30, 20), c.expected) << c.order;
  }
}

TEST(RenderFrameTest, FramesCountPolygonsAndReleaseTheBackBuffer) {
  ScopedRenderer r;
  ASSERT_EQ(r.ok, 1);
  BeginRenderFrame();
  EXPECT_TRUE(r.surfaces.locked);
  Square(2.0, 0xFFFFFFFF);
  Square(3.0, 0xFFFFFFFF);
  // The flush returns how many polygons it drew, one for each square.
  EXPECT_EQ(FlushAllTextures(), 2u);
  EndRenderFrame();
  EXPECT_FALSE(r.surfaces.locked);
  BeginRenderFrame();
  // The count starts again with each frame.
  EXPECT_EQ(gFramePolygonCount, 0u);
  EndRenderFrame();

  // A back buffer that cannot be locked draws nothing and breaks nothing.
  r.surfaces.failLock = true;
  BeginRenderFrame();
  Square(2.0, 0xFFFFFFFF);
  ClearColour(1, 2, 3);
  ClearDepth();
  EndRenderFrame();

  ReleaseRenderer();
  EXPECT_EQ(gRenderDevice, nullptr);
  ReleaseRenderer();  // twice is harmless
  // With no device left, a frame must still begin and end without touching one.
  BeginRenderFrame();
  EndRenderFrame();
}

}  // namespace
