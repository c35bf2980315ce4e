/*
 * Draws small meshes through the whole path, from a description built in the test over an encoded
 * file and the loader to rendered pixels. Each test then looks at the frame's polygon count, the
 * mesh draw stamp or single pixels to see what was culled, skipped, shaded or drawn last. Textures
 * are flat colours on a blue background, so one pixel tells which polygon covers it. Drawing has
 * to happen inside a frame, which the fixture opens, clears and closes around the test's own
 * calls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/mesh/Mesh.h"
#include "engine/mesh/MeshDraw.h"
#include "tests/MeshTestSupport.h"
#include "tests/TestSupport.h"
#include "tools/BspWriter.h"
#include "tools/PcxWriter.h"

namespace {

// Packed as 0xRRGGBB. kBlue equals the clear colour, so finding it means that nothing was drawn
// there.
constexpr uint32_t kRed = 0xC80000, kGreen = 0x00C800, kBlue = 0x0000C8;

// 32 x 32: the left half index 1, the right half index 2.
std::string Pcx(uint32_t left, uint32_t right) {
  uint8_t palette[768] = {};
  for (int i = 0; i < 3; ++i) {
    // Entry 1 starts at byte 3 and entry 2 at byte 6. The shift runs 16, 8, 0, which takes red,
    // green and blue in turn.
    palette[3 + i] = uint8_t(left >> (16 - 8 * i));
    palette[6 + i] = uint8_t(right >> (16 - 8 * i));
  }
  std::vector<uint8_t> pixels(32 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) pixels[size_t(y) * 32 + x] = x < 16 ? 1 : 2;
  return EncodePcx8(32, 32, pixels.data(), palette);
}

// A quad in the plane z = const facing -z (the camera), x and y in the
// ranges, u over u0..u1.
void AddQuad(MeshDesc* m, int material, double x0, double x1, double y0, double y1, double z,
             float u0, float u1) {
  // Corner indices count from the vertices already present, so a second quad refers to 4 to 7.
  int b = int(m->vertices.size());
  m->vertices.insert(m->vertices.end(), {{x0, y0, z}, {x0, y1, z}, {x1, y1, z}, {x1, y0, z}});
  m->polygons.push_back({material, {{b, u0, 0}, {b + 1, u0, 1}, {b + 2, u1, 1}, {b + 3, u1, 0}}});
}

class MeshDrawTest : public MeshFolderTest {
 protected:
  void SetUp() override {
    MeshFolderTest::SetUp();
    // A failed ASSERT in the base only leaves the base's function; without this check the setup
    // would go on without its folder.
    if (HasFatalFailure()) return;
    WriteTestFile("textures/red.pcx", Pcx(kRed, kRed));
    WriteTestFile("textures/green.pcx", Pcx(kGreen, kGreen));
    WriteTestFile("textures/halves.pcx", Pcx(kRed, kGreen));
    SetFullViewport();
    SetRenderCamera(0, 0, 0, 0, 0, 0);
  }
  // Every call overwrites the same file. A refused mesh comes back as a null pointer, so callers
  // assert on it before drawing.
  static std::unique_ptr<Mesh> Load(const BspFile& f) {
    WriteTestFile("models/m.bsp", EncodeBsp(f));
    return std::unique_ptr<Mesh>(LoadMesh("m.bsp"));
  }
  // A frame with a blue background; draw() runs in pass 0.
  template <typename Draw>
  void Frame(Draw draw) {
    ASSERT_EQ(InitTextureSlots(), nullptr) << gRenderErrorText;
    BeginRenderFrame();
    ClearColour(0, 0, 0xC8);
    ClearDepth();
    SetRenderPass(kPassOpaque);
    draw();
    FlushAllTextures();
    EndRenderFrame();
  }
  uint32_t At(int x, int y) const { return render_.surfaces.Rgb(x, y); }
};

MeshDesc Cube(const char* texture) {
  MeshDesc m;
  m.materials = {texture};
  AddBox(&m, {-1, -1, -1}, {1, 1, 1}, 0);
  return m;
}

TEST_F(MeshDrawTest, ANullMeshDrawsNothing) {
  // The stamp moves when a mesh is really drawn, so an unchanged value shows that the call
  // returned early.
  uint32_t stamp = gMeshDrawStamp;
  DrawMesh(nullptr, 0, 0, 5, 0, 0, 0, 1.0);
  EXPECT_EQ(gMeshDrawStamp, stamp);
  EXPECT_EQ(gFramePolygonCount, 0u);
}

TEST_F(MeshDrawTest, ACubeShowsTheFacesTurnedTowardsTheCamera) {
  std::unique_ptr<Mesh> cube = Load(BuildConvexBsp(Cube("red.pcx")));
  ASSERT_TRUE(cube);
  Frame([&] { DrawMesh(cube.get(), 0, 0, 6, 0, 0, 0, 1.0); });
  EXPECT_EQ(gFramePolygonCount, 1u) << "only the front face";
  EXPECT_EQ(At(32, 24), kRed);
  // A corner pixel outside the cube, still showing the background.
  EXPECT_EQ(At(2, 2), kBlue);

  Frame([&] { DrawMesh(cube.get(), 0, 0, 6, 0.6, 0.5, 0.2, 1.0); });
  EXPECT_EQ(gFramePolygonCount, 3u) << "three faces of a turned cube";
  EXPECT_EQ(At(32, 24), kRed);
}

TEST_F(MeshDrawTest, TheLevelScalesTheColourAndZeroIsBlack) {
  std::unique_ptr<Mesh> cube = Load(BuildConvexBsp(Cube("red.pcx")));
  ASSERT_TRUE(cube);
  Frame([&] { DrawMesh(cube.get(), 0, 0, 6, 0, 0, 0, 0.5); });
  uint32_t half = At(32, 24);
  // Half of 255 is cut to 127, so red 200 becomes about 99.6; the tolerance allows for rounding on
  // the way to the pixel.
  EXPECT_NEAR(double(half >> 16), 200.0 * 127 / 255, 2.0);
  Frame([&] { DrawMesh(cube.get(), 0, 0, 6, 0, 0, 0, 0.0); });
  // Black and not blue: at level 0 the cube still covers the background.
  EXPECT_EQ(At(32, 24), 0u);
}

TEST_F(MeshDrawTest, TheWalkDrawsBackToFront) {
  // Two quads on one texture, the near one showing its red half, the far
  // one its green half. Depth is ignored, so the later polygon wins.
  for (bool nearFirst : {true, false}) {
    SCOPED_TRACE(nearFirst ? "near quad first" : "far quad first");
    MeshDesc d;
    d.materials = {"halves.pcx"};
    // u from 0.05 to 0.45 stays in the red half of the texture and 0.55 to 0.95 in the green one,
    // away from the seam. Swapping the order of the two calls shows that the result doesn't come
    // from the order in the file.
    if (nearFirst) AddQuad(&d, 0, -1, 1, -1, 1, -0.5, 0.05f, 0.45f);
    AddQuad(&d, 0, -1, 1, -1, 1, 0.5, 0.55f, 0.95f);
    if (!nearFirst) AddQuad(&d, 0, -1, 1, -1, 1, -0.5, 0.05f, 0.45f);
    std::unique_ptr<Mesh> m = Load(BuildBsp(d));
    ASSERT_TRUE(m);
    Frame([&] {
      SetDepthMode(3);
      DrawMesh(m.get(), 0, 0, 5, 0, 0, 0, 1.0);
    });
    EXPECT_EQ(gFramePolygonCount, 2u);
    EXPECT_EQ(At(32, 24), kRed);
    // Seen from behind the far quad comes nearest, but faces away.
    Frame([&] {
      SetDepthMode(3);
      DrawMesh(m.get(), 0, 0, -5, 3.14159265358979, 0, 0, 1.0);
    });
    EXPECT_EQ(gFramePolygonCount, 0u);
  }
}

TEST_F(MeshDrawTest, MeshesOutsideTheFrustumAreCulledAsSpheres) {
  std::unique_ptr<Mesh> cube = Load(BuildConvexBsp(Cube("red.pcx")));
  ASSERT_TRUE(cube);
  struct Case {
    double x, y, z;
    bool drawn;
  } cases[] = {
      {0, 0, 6, true},     {100, 0, 6, false}, {0, -100, 6, false}, {0, 0, -10, false},
      {0, 0, 5010, false}, {4, 0, 6, true},  // partly on the screen
  };
  for (const Case& c : cases) {
    uint32_t stamp = gMeshDrawStamp;
    Frame([&] { DrawMesh(cube.get(), c.x, c.y, c.z, 0, 0, 0, 1.0); });
    // The stamp must stay put for a culled mesh, so the rejection happens before its polygons are
    // looked at. The cube's sphere has a radius of about 1.73, and at x = 4 part of it still
    // reaches into view.
    EXPECT_EQ(gMeshDrawStamp != stamp, c.drawn) << c.x << " " << c.y << " " << c.z;
    EXPECT_EQ(gFramePolygonCount > 0, c.drawn) << c.x << " " << c.y << " " << c.z;
  }
}

TEST_F(MeshDrawTest, AMeshJustBehindTheNearPlaneIsDrawnAndClipped) {
  MeshDesc d;
  d.materials = {"red.pcx"};
  AddQuad(&d, 0, -1, 1, -1, 1, 1, 0.1f, 0.9f);
  std::unique_ptr<Mesh> m = Load(BuildBsp(d));
  ASSERT_TRUE(m);
  // The mesh origin is only 0.1 in front of the camera, but its quad lies at 1 + 0.1 = 1.1.
  // Culling by the origin instead of the sphere could lose it.
  Frame([&] { DrawMesh(m.get(), 0, 0, 0.1, 0, 0, 0, 1.0); });
  EXPECT_EQ(gFramePolygonCount, 1u);
  EXPECT_EQ(At(32, 24), kRed);
}

TEST_F(MeshDrawTest, APolygonInTwoListsIsEmittedOnce) {
  BspFile f = BuildConvexBsp(Cube("red.pcx"));
  // From straight in front only the -z face's node draws list A; every other
  // node draws its list B, which now holds the same polygon again.
  int front = -1;
  // Picks the node whose plane normal points along -z, towards the camera.
  for (size_t i = 0; i < f.nodes.size(); ++i)
    if (f.nodes[i].plane[2] < -0.9f) front = int(i);
  ASSERT_GE(front, 0);
  uint32_t polygon = f.links[size_t(f.nodes[size_t(front)].listA)].polygon;
  f.links.push_back({polygon, -1});
  // All nodes share this single link as list B; its next of -1 ends the list.
  for (BspFileNode& n : f.nodes) n.listB = int32_t(f.links.size() - 1);
  std::unique_ptr<Mesh> m = Load(f);
  ASSERT_TRUE(m);
  Frame([&] { DrawMesh(m.get(), 0, 0, 6, 0, 0, 0, 1.0); });
  // Several nodes reach the polygon during this one draw, yet it must count once.
  EXPECT_EQ(gFramePolygonCount, 1u);
}

TEST_F(MeshDrawTest, OnANodePlaneListAIsDrawn) {
  MeshDesc d;
  d.materials = {"red.pcx", "green.pcx", ""};
  AddQuad(&d, 0, -2, -1, -1, 1, 5, 0.1f, 0.9f);
  AddQuad(&d, 1, 1, 2, -1, 1, 5, 0.1f, 0.9f);
  AddQuad(&d, 2, -1, 1, -1, 1, 5, 0.1f, 0.9f);  // untextured: skipped
  BspFile f = BuildConvexBsp(d);
  // One node through the camera, x = 0: list A red and the untextured quad,
  // list B green.
  f.nodes.resize(1);
  // After the bounds and the plane come list A, list B and the two children, with -1 for none. The
  // plane passes through the camera at the origin, so its distance is exactly 0 and the tie has to
  // go to list A.
  f.nodes[0] = {{-2, -1, 5}, {2, 1, 5}, {1, 0, 0, 0}, 0, 1, -1, -1};
  // Each link is a polygon and the next link: list A runs from link 0 to link 2, giving polygons 0
  // and 2, and list B holds polygon 1 alone.
  f.links = {{0, 2}, {1, -1}, {2, -1}};
  std::unique_ptr<Mesh> m = Load(f);
  ASSERT_TRUE(m);
  Frame([&] { DrawMesh(m.get(), 0, 0, 0, 0, 0, 0, 1.0); });
  EXPECT_EQ(gFramePolygonCount, 1u);
  EXPECT_EQ(At(15, 24), kRed);
  // Where the green quad would be; list B was not drawn.
  EXPECT_EQ(At(49, 24), kBlue);
  EXPECT_EQ(At(32, 24), kBlue);
}

TEST_F(MeshDrawTest, LightsColourEachNodeByItsPlaneNormal) {
  std::unique_ptr<Mesh> cube = Load(BuildConvexBsp(Cube("red.pcx")));
  ASSERT_TRUE(cube);
  Vec3 away{0, 0, 1}, towards{0, 0, -1};
  // The vector is the way the light travels: +z runs straight into the front face, whose normal is
  // -z. A null first argument yields a new light, and passing that light back changes it.
  Light* light = SetDirectionalLight(nullptr, 1, 0xFFFFFF, 1.0, &away);
  Frame([&] { DrawMesh(cube.get(), 0, 0, 6, 0, 0, 0, 1.0); });
  EXPECT_EQ(At(32, 24), kRed) << "the front face meets the light head on";
  SetDirectionalLight(light, 1, 0xFFFFFF, 1.0, &towards);
  Frame([&] { DrawMesh(cube.get(), 0, 0, 6, 0, 0, 0, 1.0); });
  EXPECT_EQ(At(32, 24), 0u) << "lit from behind";
}

}  // namespace
