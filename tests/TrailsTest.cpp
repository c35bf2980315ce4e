#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/Trails.h"
#include "tests/GoldenImage.h"
#include "tests/RendererTestSupport.h"

namespace {

// Stripes along u so that the texture's repeat shows.
TextureRecord* Stripes() {
  TextureRecord* t = CreateTexture("STRIPES", 32, 32, 8, 1);
  TextureSurface s = GetTextureSurface(t);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) s.pixels[y * s.pitch + x] = uint8_t(x < 16 ? 1 : (y < 16 ? 2 : 3));
  uint32_t* pal = GetTexturePalette(t);
  pal[1] = 0xF0C020, pal[2] = 0x2040E0, pal[3] = 0xE02040;
  return t;
}

class TrailsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(render_.ok, 1);
    texture_ = Stripes();
    ASSERT_EQ(InitTextureSlots(), nullptr) << gRenderErrorText;
    SetFullViewport();
    ASSERT_EQ(SetProjection(60, 1.0, 1000), 1);
    SetRenderCamera(0, 0, 0, 0, 0, 0);
    BeginRenderFrame();
    ClearColour(0, 0, 0);
    SetRenderPass(kPassOpaque);
  }
  void TearDown() override {
    FlushAllTextures();
    EndRenderFrame();
  }
  // Screen point (sx, sy) at depth z, in world space (camera at the origin).
  static Vec3 At(double sx, double sy, double z) {
    return {(sx - 32) * z / gProjScale, (sy - 24) * z / gProjScale, z};
  }
  void Add(double sx, double sy, double z, double halfPixels) {
    Vec3 p = At(sx, sy, z);
    AddStripPoint(&p, 2 * halfPixels * z / gProjScale, 0, 1.0);
  }
  const TextureBatch& B() const { return texture_->batch; }
  const RenderVertex& V(int i) const { return B().vertices[size_t(i)]; }
  std::vector<int> Fans() const { return {B().fanSizes.get(), B().fanSizes.get() + B().fanCount}; }

  ScopedRenderer render_{64, 48};
  TextureRecord* texture_ = nullptr;
};

TEST_F(TrailsTest, TooShortStripsDrawNothing) {
  DrawStrip(texture_);
  Add(10, 10, 5, 2);
  DrawStrip(texture_);
  EXPECT_EQ(B().vertexCount, 0);
  EXPECT_EQ(StripPointCount(), 0);
}

TEST_F(TrailsTest, AStraightTrailIsQuadsWithPerpendicularJoints) {
  Add(10, 24, 5, 3);
  Add(30, 24, 5, 3);
  Add(50, 24, 5, 3);
  DrawStrip(texture_);
  ASSERT_EQ(Fans(), (std::vector<int>{4, 4}));
  // Ring start left, start right, end right, end left; left is up here.
  EXPECT_NEAR(V(0).sy, 21, 1e-4);
  EXPECT_NEAR(V(1).sy, 27, 1e-4);
  for (int i : {2, 3}) EXPECT_NEAR(V(i).sx, 30, 1e-4);
  EXPECT_NEAR(V(4).sx, 30, 1e-4);
  EXPECT_NEAR(V(5).sx, 30, 1e-4);
}

TEST_F(TrailsTest, JointsAreMitred) {
  // Right then down: a right angle at (30, 10) with half width 3.
  Add(10, 10, 5, 3);
  Add(30, 10, 5, 3);
  Add(30, 40, 5, 3);
  DrawStrip(texture_);
  ASSERT_EQ(Fans(), (std::vector<int>{4, 4}));
  // a = (0, 3), b = (-3, 0): the outer corner at the joint - (a + b).
  EXPECT_NEAR(V(2).sx, 27, 1e-4);  // first segment's end right
  EXPECT_NEAR(V(2).sy, 13, 1e-4);
  EXPECT_NEAR(V(3).sx, 33, 1e-4);  // end left
  EXPECT_NEAR(V(3).sy, 7, 1e-4);
  EXPECT_NEAR(V(4).sx, 33, 1e-4);  // the second segment starts on the same corners
  EXPECT_NEAR(V(5).sx, 27, 1e-4);
}

TEST_F(TrailsTest, AFullReversalMitresOntoTheJoint) {
  Add(10, 20, 5, 3);
  Add(40, 20, 5, 3);
  Add(10, 20.0001, 5, 3);
  DrawStrip(texture_);
  ASSERT_GE(B().vertexCount, 4);
  EXPECT_NEAR(V(2).sx, 40, 1e-2);
  EXPECT_NEAR(V(3).sx, 40, 1e-2);
  EXPECT_NEAR(V(2).sy, 20, 1e-2);
}

TEST_F(TrailsTest, TheNearPlaneCutsAStripIntoRuns) {
  Add(10, 24, 5, 2);
  Add(32, 24, 0.5, 2);  // behind the near plane
  Add(54, 24, 5, 2);
  DrawStrip(texture_);
  ASSERT_EQ(Fans().size(), 2u);
  for (int i = 0; i < B().vertexCount; ++i) EXPECT_LE(V(i).rhw, 1.0f + 1e-6f) << i;
  EXPECT_EQ(StripPointCount(), 0);

  // Wholly behind it: nothing.
  Add(10, 24, 0.5, 2);
  Add(54, 24, 0.9, 2);
  DrawStrip(texture_);
  EXPECT_EQ(Fans().size(), 2u);
}

TEST_F(TrailsTest, TextureCoordinatesStaySmallAlongTheStrip) {
  Vec3 a = At(10, 24, 5), b = At(50, 24, 5);
  AddStripPointValue(&a, 0.5, 0, 1, 3.7);
  AddStripPointValue(&b, 0.5, 0, 1, 4.2);
  DrawStrip(texture_);
  ASSERT_EQ(B().vertexCount, 4);
  EXPECT_NEAR(V(0).tu, 0.7, 1e-6);
  EXPECT_NEAR(V(2).tu, 1.2, 1e-6);
  EXPECT_EQ(V(0).tv, 0.0f);
  EXPECT_EQ(V(1).tv, 1.0f);
}

TEST_F(TrailsTest, AnEndMuchWiderThanItsStartIsAFanOfTriangles) {
  Add(10, 24, 5, 1);
  Add(50, 24, 5, 3);
  DrawStrip(texture_);
  EXPECT_EQ(Fans(), (std::vector<int>{3, 3, 3}));
  // Centred on the middle of the wide end.
  EXPECT_NEAR(V(0).sx, 50, 1e-4);
  EXPECT_NEAR(V(0).sy, 24, 1e-4);
  // The reverse: more than twice as wide at the start.
  EmptyBatch(texture_);
  Add(10, 24, 5, 7);
  Add(50, 24, 5, 3);
  DrawStrip(texture_);
  EXPECT_EQ(Fans(), (std::vector<int>{3, 3, 3}));
  EXPECT_NEAR(V(0).sx, 10, 1e-4);
}

TEST_F(TrailsTest, PointsBeyondTheBufferAreRefused) {
  int kept = 0;
  for (int i = 0; i < kStripBufferSize + 10; ++i) {
    // A zigzag through the near plane: every segment is cut.
    const Vec3 p = At(2 + (i % 60), 24, i % 2 ? 0.5 : 3);
    kept += AddStripPoint(&p, 0.1, 0, 1);
  }
  EXPECT_EQ(kept, kMaxStripPoints);
  EXPECT_EQ(StripPointCount(), kMaxStripPoints);
  DrawStrip(texture_);
  EXPECT_EQ(StripPointCount(), 0);
  for (int i = 0; i < B().vertexCount; ++i) ASSERT_TRUE(std::isfinite(V(i).sx) && std::isfinite(V(i).sy));
}

TEST_F(TrailsTest, SegmentsWithoutLengthOrWidthStayFinite) {
  struct Case {
    const char* name;
    std::vector<std::vector<double>> points;  // sx, sy, z, half width
    int fans;
  } cases[] = {
      {"a repeated point", {{10, 24, 5, 2}, {10, 24, 5, 2}, {50, 24, 5, 2}}, 1},
      {"the same screen point deeper", {{10, 24, 5, 2}, {10, 24, 9, 2}, {50, 24, 5, 2}}, 1},
      {"only repeats", {{10, 24, 5, 2}, {10, 24, 5, 2}}, 0},
      {"zero width at the joint", {{10, 10, 5, 2}, {30, 10, 5, 0}, {30, 40, 5, 2}}, 6},
      {"zero width everywhere", {{10, 10, 5, 0}, {30, 10, 5, 0}, {30, 40, 5, 0}}, 2},
  };
  for (const Case& c : cases) {
    EmptyBatch(texture_);
    for (const auto& p : c.points) Add(p[0], p[1], p[2], p[3]);
    DrawStrip(texture_);
    EXPECT_EQ(int(Fans().size()), c.fans) << c.name;
    for (int i = 0; i < B().vertexCount; ++i) {
      ASSERT_TRUE(std::isfinite(V(i).sx) && std::isfinite(V(i).sy)) << c.name;
      ASSERT_TRUE(std::isfinite(V(i).tu) && std::isfinite(V(i).tv)) << c.name;
    }
  }
}

TEST_F(TrailsTest, MitredTrailCutAtTheNearPlaneGolden) {
  // Comes in from the left far away, turns, passes behind the near plane and
  // comes back on the right.
  const double pts[][4] = {{2, 40, 30, 1.2}, {20, 30, 12, 1.0}, {26, 10, 6, 0.6},
                           {32, 20, 0.6, 0.3}, {44, 14, 4, 0.4}, {60, 36, 8, 0.8}};
  for (const auto& p : pts) {
    Vec3 w = At(p[0], p[1], p[2]);
    AddStripPoint(&w, p[3], 0, 0.9);
  }
  DrawStrip(texture_);
  FlushAllTextures();
  GoldenImage img = CaptureImage(render_.surfaces, 64, 48);
  EXPECT_TRUE(MatchesGolden("packet_trail_near_cut", img));
}

}  // namespace
