/*
 * Follows polygons from a ring of vertices through clipping to the vertices stored in a texture
 * batch. ClipPolygonDepth cuts a ring at the near and far planes and at the screen edges, and
 * returns null when nothing is left; EmitPolygon then adds fog or darkening and appends the result
 * to the batch. The functions share global state: the projection, the fog, the render pass, the
 * clip rectangle and the pool that supplies new vertices. The fixture therefore sets the
 * projection and the opaque pass before each test, and tests change them only for themselves.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/RendererTestSupport.h"

namespace {

// Camera-space vertices; the projection of the tests is the identity
// (screen = cx / cz, cy / cz), the clip rectangle 0..640 x 0..480.
ClipVertex Cam(double x, double y, double z, double u = 0, double v = 0) {
  // Clearing the whole vertex leaves its projected mark at 0, so the clipper has to work out the
  // screen position itself.
  ClipVertex c{};
  c.cx = x;
  c.cy = y;
  c.cz = z;
  c.u = u;
  c.v = v;
  return c;
}

class ClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(render_.ok, 1);
    // Depths from 1 to 100 are visible; the depths used in the tests are chosen around these two
    // limits.
    ASSERT_EQ(SetProjection(60, 1.0, 100.0), 1);
    gRenderPass = kPassOpaque;
  }
  // Creates the texture on first use and then returns the same record, so its batch keeps growing
  // over several calls within a test.
  TextureRecord* Target() {
    if (!record_) record_ = CreateTexture("CLIPTEST", 32, 32, 8, 1);
    return record_;
  }
  ScopedRenderer render_{640, 480};
  TextureRecord* record_ = nullptr;
};

TEST_F(ClipTest, NearPlaneTurnsATriangleIntoAQuad) {
  // Screen positions near the middle; one corner behind the near plane.
  std::vector<ClipVertex> v = {Cam(300 * 2, 200 * 2, 2, 0, 0), Cam(340 * 2, 200 * 2, 2, 1, 0),
                               Cam(320 * 0.5, 260 * 0.5, 0.5, 0, 1)};
  // Removing one of three corners leaves two and adds a cut on each of the edges that met there,
  // hence four. Going from depth 2 to 0.5, depth 1 is reached after 1 / 1.5 = 2/3 of the way,
  // which is the v expected at both cuts.
  ClipVertex* r = ClipPolygonDepth(MakeRing(v));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(RingLength(r), 4);
  int onNear = 0;
  const ClipVertex* p = r;
  for (int i = 0; i < 4; ++i, p = p->next) {
    EXPECT_GE(p->cz, 1.0);
    // The exact comparison relies on cut vertices getting the depth of the plane itself, free of
    // rounding error.
    if (p->cz == 1.0) {
      ++onNear;
      EXPECT_NEAR(p->v, 2.0 / 3.0, 1e-12);  // from depth 2 to 0.5, stopped at 1
    }
    EXPECT_EQ(p->projected, 1u);
  }
  EXPECT_EQ(onNear, 2);
}

TEST_F(ClipTest, RejectedPolygonsEmitNothing) {
  std::vector<ClipVertex> beyondFar = {Cam(0, 0, 150), Cam(150, 0, 150), Cam(0, 150, 200)};
  // At depth 1.5 these pass both depth planes, so only the screen's left edge can reject them.
  std::vector<ClipVertex> leftOfScreen = {Cam(-50, 10, 1.5), Cam(-10, 10, 1.5), Cam(-30, 40, 1.5)};
  for (auto* v : {&beyondFar, &leftOfScreen}) {
    ClipVertex* r = ClipPolygonDepth(MakeRing(*v));
    EXPECT_EQ(r, nullptr);
    // EmitPolygon must accept the null that a fully clipped polygon yields, which lets callers
    // skip the check.
    EmitPolygon(Target(), r, 0xFFFFFFFF);
  }
  EXPECT_EQ(gFramePolygonCount, 0u);
  EXPECT_EQ(Target()->batch.vertexCount, 0);
}

TEST_F(ClipTest, CrossingEveryPlaneUsesTheWholePool) {
  // A big quad tilted in depth from 0.9 to 150, far wider than the screen.
  std::vector<ClipVertex> v = {Cam(-5000 * 0.9, -5000 * 0.9, 0.9), Cam(5000 * 0.9, -5000 * 0.9, 0.9),
                               Cam(5000 * 150, 5000 * 150, 150), Cam(-5000 * 150, 5000 * 150, 150)};
  ClipVertex* r = ClipPolygonDepth(MakeRing(v));
  ASSERT_NE(r, nullptr);
  // A plane cuts a convex polygon in at most two edges. This quad crosses near, far and all four
  // screen sides, so it needs two new vertices for each of the six.
  EXPECT_EQ(ClipPoolUsed(), kClipPoolSize);
  const ClipVertex* p = r;
  for (int i = 0, n = RingLength(r); i < n; ++i, p = p->next) {
    EXPECT_GE(p->sx, 0);
    EXPECT_LE(p->sx, 640);
    EXPECT_GE(p->sy, 0);
    EXPECT_LE(p->sy, 480);
    EXPECT_GE(p->cz, 1.0 - 1e-9);
    EXPECT_LE(p->cz, 100.0 + 1e-9);
  }
}

TEST_F(ClipTest, VertexOnTheNearPlaneStaysAndGetsDepthOne) {
  std::vector<ClipVertex> v = {Cam(100, 100, 1.0), Cam(300, 100, 2), Cam(300, 300, 2)};
  ClipVertex* r = ClipPolygonDepth(MakeRing(v));
  ASSERT_NE(r, nullptr);
  // A vertex at exactly the near depth counts as inside, so no edge is cut and nothing is taken
  // from the pool.
  EXPECT_EQ(ClipPoolUsed(), 0);
  EmitPolygon(Target(), r, 0xFFFFFFFF);
  const TextureBatch& b = Target()->batch;
  ASSERT_EQ(b.vertexCount, 3);
  ASSERT_EQ(b.fanCount, 1);
  EXPECT_EQ(b.fanSizes[0], 3);
  // All three vertices are searched because the ring may start at any of them.
  bool sawNear = false;
  for (int i = 0; i < 3; ++i)
    if (b.vertices[i].rhw == 1.0f) {
      sawNear = true;
      EXPECT_EQ(b.vertices[i].sz, 1.0f);
    }
  EXPECT_TRUE(sawNear);
}

TEST_F(ClipTest, InvertedClipRectangleEndsInsteadOfLooping) {
  // A rectangle that only a direct write can make: left beyond right.
  gClipRect = {100, 0, 50, 480};
  std::vector<ClipVertex> v = {ScreenVertex(40, 10, 5), ScreenVertex(110, 10, 5),
                               ScreenVertex(110, 60, 5), ScreenVertex(40, 60, 5)};
  // No x is both at least 100 and at most 50, so the left and right cuts together leave nothing.
  // Both clipping functions must notice this and return null.
  EXPECT_EQ(ClipScreenPolygon(MakeRing(v), 5), nullptr);
  std::vector<ClipVertex> w = {ScreenVertex(40, 10, 5), ScreenVertex(110, 10, 5),
                               ScreenVertex(110, 60, 5)};
  EXPECT_EQ(ClipAlphaPolygon(MakeRing(w), 0), nullptr);
}

TEST_F(ClipTest, ScreenSplitsArePerspectiveCorrect) {
  // An edge from depth 1 (u 0) to depth 3 (u 1) cut at the screen's left
  // edge halfway across: 1/z and u/z are linear on the screen.
  std::vector<ClipVertex> v = {ScreenVertex(-100, 100, 1, 0), ScreenVertex(100, 100, 3, 1),
                               ScreenVertex(100, 200, 3, 1)};
  ClipVertex* r = ClipPolygonDepth(MakeRing(v));
  ASSERT_NE(r, nullptr);
  // The new vertex on the top edge at x = 0.
  const ClipVertex* p = r;
  const ClipVertex* cut = nullptr;
  // The cut on the slanted edge also has x = 0 but lies at y = 150, so y tells the two apart.
  for (int i = 0, n = RingLength(r); i < n; ++i, p = p->next)
    if (p->sx == 0 && p->sy == 100) cut = p;
  ASSERT_NE(cut, nullptr);
  // In numbers: 1/z is 2/3, which gives depth 1.5, and u/z is 1/6, which gives u = 0.25. Plain
  // linear interpolation would give depth 2 and u = 0.5.
  double iz = 0.5 * (1.0 + 1.0 / 3.0);
  EXPECT_NEAR(cut->cz, 1.0 / iz, 1e-12);
  EXPECT_NEAR(cut->u, 0.5 * (1.0 / 3.0) / iz, 1e-12);
}

TEST_F(ClipTest, RingsOfFewerThanThreeVerticesAreDropped) {
  std::vector<ClipVertex> one = {ScreenVertex(10, 10, 5)};
  std::vector<ClipVertex> two = {ScreenVertex(10, 10, 5), ScreenVertex(20, 10, 5)};
  // Many rounds, so that anything left behind by a dropped ring would add up and show in the
  // counts.
  for (int i = 0; i < 200; ++i) {
    EmitPolygon(Target(), MakeRing(one), 0xFFFFFFFF);
    EmitPolygon(Target(), MakeRing(two), 0xFFFFFFFF);
  }
  EXPECT_EQ(gFramePolygonCount, 0u);
  EXPECT_EQ(Target()->batch.vertexCount, 0);
  EXPECT_EQ(Target()->batch.fanCount, 0);
}

TEST_F(ClipTest, FogPerVertex) {
  SetFog(1, 100, 200, 0x808080);
  ASSERT_EQ(SetProjection(60, 1.0, 1000.0), 1);
  // The fog factor falls from 255 at depth 100 to 0 at depth 200; halfway, 127.5 becomes 128. The
  // opaque and additive passes leave the colour alone and carry the factor in the top byte of
  // specular. The darkening pass keeps specular at 0 and changes the colour instead: 0x204080 at
  // depth 150 becomes 0x102040.
  struct Case {
    int pass;
    double z;
    uint32_t diffuse, specular;
  } cases[] = {
      {kPassOpaque, 150, 0xFF204080, 128u << 24},
      {kPassOpaque, 250, 0xFF204080, 0},
      {kPassOpaque, 50, 0xFF204080, 255u << 24},
      {kPassAdditive, 150, 0xFF204080, 128u << 24},
      // Darkening pass: below the start the colour, inside it darkened by
      // (255 - f) / 256, beyond the end none at all.
      {kPassDarken, 50, 0xFF204080, 0},
      {kPassDarken, 150, 0xFF000000u | ((0x20u * 128) >> 8) << 16 | ((0x40u * 128) >> 8) << 8 |
                             ((0x80u * 128) >> 8),
       0},
      {kPassDarken, 250, 0, 0},
  };
  for (const Case& c : cases) {
    gRenderPass = c.pass;
    std::vector<ClipVertex> v = {ScreenVertex(10, 10, c.z), ScreenVertex(20, 10, c.z),
                                 ScreenVertex(20, 20, c.z)};
    // Without emptying the batch, vertices[0] would still be the one from the first case.
    EmptyBatch(Target());
    EmitPolygon(Target(), MakeRing(v), 0xFF204080);
    const RenderVertex& rv = Target()->batch.vertices[0];
    EXPECT_EQ(rv.diffuse, c.diffuse) << c.pass << " at " << c.z;
    EXPECT_EQ(rv.specular, c.specular) << c.pass << " at " << c.z;
  }
}

TEST_F(ClipTest, DarkeningPassMixesPerVertexWhateverTheOrder) {
  SetFog(1, 100, 200, 0);
  ASSERT_EQ(SetProjection(60, 1.0, 1000.0), 1);
  gRenderPass = kPassDarken;
  // The depths run far, near, middle, so a factor carried over from the previous vertex would give
  // a wrong colour. The middle one works out as 255 * 128 / 256, cut down to 127.
  std::vector<ClipVertex> v = {ScreenVertex(10, 10, 300), ScreenVertex(20, 10, 50),
                               ScreenVertex(20, 20, 150)};
  EmitPolygon(Target(), MakeRing(v), 0xFF00FF00);
  const RenderVertex* b = Target()->batch.vertices.get();
  EXPECT_EQ(b[0].diffuse, 0u);
  EXPECT_EQ(b[1].diffuse, 0xFF00FF00u);
  EXPECT_EQ(b[2].diffuse, 0xFF000000u | ((0xFFu * 128) >> 8) << 8);
}

TEST_F(ClipTest, AlphaPolygonsTakeTheirColourFromTheLightValue) {
  gVertexAlpha = 0x40000000u;
  gRenderPass = kPassAlpha;
  std::vector<ClipVertex> v = {ScreenVertex(10, 10, 5), ScreenVertex(20, 10, 5),
                               ScreenVertex(20, 20, 5)};
  // Light is scaled by 255 and cut to a whole number, so 0.5 gives 127, repeated in red, green and
  // blue. A light of 3.0 has to stop at 255, or it would spill into the neighbouring channels and
  // the alpha above them.
  v[0].light = 0.5;
  v[1].light = 1.0;
  v[2].light = 3.0;  // kept inside the channel
  EmitPolygonAlpha(Target(), MakeRing(v));
  const RenderVertex* b = Target()->batch.vertices.get();
  EXPECT_EQ(b[0].diffuse, 0x40000000u + 127u * 0x010101u);
  EXPECT_EQ(b[1].diffuse, 0x40FFFFFFu);
  EXPECT_EQ(b[2].diffuse, 0x40FFFFFFu);
}

TEST_F(ClipTest, UntexturedPolygonsGoToTheirOwnBatch) {
  BeginRenderFrame();
  ClearColour(0, 0, 0);
  std::vector<ClipVertex> v = {ScreenVertex(10, 10, 5), ScreenVertex(10, 20, 5),
                               ScreenVertex(20, 20, 5)};
  EmitPolygon(nullptr, MakeRing(v), 0xFFFFFFFF);
  EXPECT_EQ(gFramePolygonCount, 1u);
  EXPECT_EQ(FlushAllTextures(), 1u);
  EndRenderFrame();
  // The triangle covers the side of its diagonal where y is greater than x. So (12, 16) is inside
  // and white, while (18, 12) keeps the black of the clear.
  EXPECT_EQ(render_.surfaces.Rgb(12, 16), 0xFFFFFFu);  // drawn white, with handle 0
  EXPECT_EQ(render_.surfaces.Rgb(18, 12), 0u);
}

}  // namespace
