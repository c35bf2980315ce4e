/*
 * Tests the mesh loader by writing encoded files into a test folder and loading them back. Good
 * files are checked for counts, bounds, textures, search path and cleared run-time fields; damaged
 * ones must give a null mesh and exactly one log line. Most cases start from the same textured
 * cube and change a field or cut the bytes, so a refusal can be traced to that one change. The log
 * and the load-step counter are read as side effects of loading, next to the returned mesh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/LoadSteps.h"
#include "engine/core/Log.h"
#include "engine/mesh/Mesh.h"
#include "engine/texture/Texture.h"
#include "tests/MeshTestSupport.h"
#include "tests/TestSupport.h"
#include "tools/BspWriter.h"
#include "tools/PcxWriter.h"

namespace {

MeshDesc Cube(const char* texture) {
  MeshDesc m;
  m.materials = {texture};
  AddBox(&m, {-1, -1, -1}, {1, 1, 1}, 0);
  return m;
}

class MeshFileTest : public MeshFolderTest {
 protected:
  void SetUp() override {
    MeshFolderTest::SetUp();
    if (HasFatalFailure()) return;
    WriteTestFile("textures/cube.pcx", SolidPcx32());
  }
  // Writes to the models folder and loads by the bare name, so the search path is exercised as
  // well.
  static std::unique_ptr<Mesh> Load(const BspFile& f, const char* name = "m.bsp") {
    WriteTestFile(std::string("models/") + name, EncodeBsp(f));
    return std::unique_ptr<Mesh>(LoadMesh(name));
  }
  static std::string LogText() { return ReadTestFile("test.log"); }
  static int LogLines() {
    std::string t = LogText();
    // One line is written when the log is opened and is left out of the count.
    return int(std::count(t.begin(), t.end(), '\n')) - 1;
  }
};

TEST_F(MeshFileTest, ACubeLoadsWithItsTextureRadiusAndBounds) {
  int steps = gLoadStepCount.load();
  std::unique_ptr<Mesh> m = Load(BuildConvexBsp(Cube("cube.pcx")));
  ASSERT_TRUE(m);
  // One step for the mesh file itself.
  EXPECT_EQ(gLoadStepCount.load(), steps + 1) << "mesh textures count no step";
  EXPECT_EQ(m->polygons.size(), 6u);
  EXPECT_EQ(m->nodes.size(), 6u);
  ASSERT_EQ(m->materialTextures.size(), 1u);
  ASSERT_NE(m->materialTextures[0], nullptr);
  // The texture record holds its name in upper case, though the material gave it in lower case.
  EXPECT_STREQ(m->materialTextures[0]->name, "CUBE.PCX");
  // The corners lie at (1, 1, 1) and its mirror images, so the distance is the root of 3.
  EXPECT_DOUBLE_EQ(GetMeshRadius(m.get()), std::sqrt(3.0));
  EXPECT_EQ(GetMeshBoundsMin(m.get())[0], -1.0);
  EXPECT_EQ(GetMeshBoundsMax(m.get())[2], 1.0);
  EXPECT_EQ(LogLines(), 0);
}

TEST_F(MeshFileTest, MissingFileIsNullWithoutALogLineButCountsAStep) {
  int steps = gLoadStepCount.load();
  EXPECT_EQ(LoadMesh("nothing.bsp"), nullptr);
  // The step is counted even on failure, so progress doesn't depend on which files exist.
  EXPECT_EQ(gLoadStepCount.load(), steps + 1);
  EXPECT_EQ(LogLines(), 0);
}

TEST_F(MeshFileTest, SearchModesPickTheDirectoryOrTheBareName) {
  BspFile f = BuildConvexBsp(Cube(""));
  WriteTestFile("models/x.bsp", EncodeBsp(f));
  f.nodes.push_back(f.nodes.back());  // the bare one differs: seven nodes
  // The seventh node hangs below node 5 and has to end the chain itself, because a loop of
  // children is refused.
  f.nodes[5].childA = 6;
  f.nodes[6].childA = -1;
  WriteTestFile("x.bsp", EncodeBsp(f));
  struct Case {
    int mode;
    size_t nodes;
  } cases[] = {{0, 6}, {1, 7}, {2, 6}, {-1, 7}};
  // Modes 0 and 2 find the copy in the folder, 1 and -1 the one under the bare name; the node
  // count tells which file was opened.
  for (const Case& c : cases) {
    SetMeshPath("models\\", c.mode);
    std::unique_ptr<Mesh> m(LoadMesh("x.bsp"));
    ASSERT_TRUE(m) << c.mode;
    EXPECT_EQ(m->nodes.size(), c.nodes) << c.mode;
  }
}

TEST_F(MeshFileTest, MeshPathOutlivesATextureReset) {
  WriteTestFile("models/x.bsp", EncodeBsp(BuildConvexBsp(Cube(""))));
  ResetTextures();
  EXPECT_EQ(gMeshSearchDir, "models\\");
  std::unique_ptr<Mesh> m(LoadMesh("x.bsp"));
  EXPECT_TRUE(m) << "the mesh is found through its folder";
  ResetMeshPath();
  // With the folder forgotten, only the bare name is tried, and no file lies there.
  EXPECT_EQ(LoadMesh("x.bsp"), nullptr);
}

TEST_F(MeshFileTest, RadiusIsTheFarthestCornerOfTheOriginCentredBox) {
  BspFile f;
  // The larger distance on each axis counts: 4, 2 and 3. The file has no vertices, so the radius
  // must come from the node's box.
  f.nodes.push_back({{-1, -2, -3}, {4, 1, 1}, {0, 0, 1, 0}, -1, -1, -1, -1});
  std::unique_ptr<Mesh> m = Load(f);
  ASSERT_TRUE(m);
  EXPECT_DOUBLE_EQ(m->radius, std::sqrt(16.0 + 4.0 + 9.0));
}

TEST_F(MeshFileTest, OnlyUsedNamedMaterialsLoadTextures) {
  // The file exists, so a null texture for this material can't be blamed on a missing file.
  WriteTestFile("textures/unused.pcx", SolidPcx32());
  MeshDesc d = Cube("cube.pcx");
  d.materials = {"", "unused.pcx", "cube.pcx"};
  // Three faces use the empty material 0 and three use material 2; nothing refers to 1.
  for (size_t i = 0; i < d.polygons.size(); ++i) d.polygons[i].material = i < 3 ? 0 : 2;
  std::unique_ptr<Mesh> m = Load(BuildConvexBsp(d));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->materialTextures[0], nullptr);
  EXPECT_EQ(m->materialTextures[1], nullptr);
  EXPECT_NE(m->materialTextures[2], nullptr);
  int loaded = 0;
  for (TextureRecord* t = gTextureList; t; t = t->next) ++loaded;
  EXPECT_EQ(loaded, 1) << "neither the empty nor the unused material loads a texture";
}

TEST_F(MeshFileTest, AnUnterminatedMaterialNameIsCutTo22Characters) {
  BspFile f = BuildConvexBsp(Cube("cube.pcx"));
  // The last of the 23 bytes gives way to the terminator. The short name after it shows that the
  // next record is still read from the right place.
  f.materials.push_back({std::string(23, 'A')});  // fills the field, no terminator
  f.materials.push_back({"B"});
  std::unique_ptr<Mesh> m = Load(f);
  ASSERT_TRUE(m);
  EXPECT_EQ(std::string(m->materials[1].textureName), std::string(22, 'A'));
  EXPECT_STREQ(m->materials[2].textureName, "B");
}

TEST_F(MeshFileTest, StoredStampsAndProjectedFlagsAreCleared) {
  BspFile f = BuildConvexBsp(Cube("cube.pcx"));
  // Stamps tell the drawing code what it has already handled; a value left over from the file
  // could match a live stamp and hide a polygon.
  for (BspFileVertex& v : f.vertices) v.drawStamp = v.projected = 1;
  for (BspFilePolygon& p : f.polygons) p.drawStamp = 1;
  std::unique_ptr<Mesh> m = Load(f);
  ASSERT_TRUE(m);
  for (const ClipVertex& v : m->vertices) {
    EXPECT_EQ(v.drawStamp, 0u);
    EXPECT_EQ(v.projected, 0u);
  }
  for (const MeshPolygon& p : m->polygons) EXPECT_EQ(p.drawStamp, 0u);
}

TEST_F(MeshFileTest, MaterialLookupAndTextureSwap) {
  WriteTestFile("textures/BODY.PCX", SolidPcx32());
  MeshDesc d = Cube("");
  d.materials = {"", "Body.bmp"};
  for (MeshDescPolygon& p : d.polygons) p.material = 1;
  std::unique_ptr<Mesh> m = Load(BuildConvexBsp(d));
  ASSERT_TRUE(m);
  // The lookup ignores case and compares the name of the loaded texture, a .pcx, so the material's
  // own .bmp name finds nothing.
  EXPECT_EQ(FindMeshMaterial(m.get(), "body.pcx"), 1);
  EXPECT_EQ(FindMeshMaterial(m.get(), "body.bmp"), -1);
  EXPECT_EQ(FindMeshMaterial(m.get(), ""), -1) << "materials without a texture are passed over";

  TextureRecord other;
  TextureRecord* before = m->materialTextures[1];
  // There are two materials, so -1 and 2 lie just outside the range and must be ignored.
  SetMeshMaterialTexture(m.get(), -1, &other);
  SetMeshMaterialTexture(m.get(), 2, &other);
  EXPECT_EQ(m->materialTextures[0], nullptr);
  EXPECT_EQ(m->materialTextures[1], before);
  SetMeshMaterialTexture(m.get(), 1, &other);
  EXPECT_EQ(m->materialTextures[1], &other);
}

TEST_F(MeshFileTest, CorruptFilesAreRefusedWithOneLogLine) {
  const BspFile good = BuildConvexBsp(Cube("cube.pcx"));
  const std::string bytes = EncodeBsp(good);
  // Section starts in the encoded cube.
  size_t vertices = 4 + 32 * good.materials.size();
  size_t corners = vertices + 4 + 60 * good.vertices.size();
  size_t polygons = corners + 4 + 16 * good.corners.size();
  size_t nodes = polygons + 4 + 12 * good.polygons.size();
  size_t links = nodes + 4 + 56 * good.nodes.size();

  // Bad indices use the first value past the end: 8 for vertices, 24 for corners, 6 for polygons,
  // nodes and links, 1 for materials. The other edits keep indices in range but break the
  // structure, such as a corner chain that loops or is shared, or a node reached twice.
  struct Case {
    const char* what;
    std::function<void(BspFile&)> edit;
    size_t cut;  // bytes kept of the encoded file, 0: all
  } cases[] = {
      {"empty file", nullptr, 2},
      {"materials cut", nullptr, vertices - 1},
      {"no vertex count", nullptr, vertices + 2},
      {"vertices cut", nullptr, corners - 10},
      {"corners cut", nullptr, polygons - 1},
      {"polygons cut", nullptr, nodes - 5},
      {"nodes cut", nullptr, links - 20},
      {"links cut", nullptr, bytes.size() - 1},
      {"huge count", [](BspFile& f) { f.links.clear(); }, 0},  // count set below
      {"corner vertex", [](BspFile& f) { f.corners[3].vertex = 8; }, 0},
      {"corner next", [](BspFile& f) { f.corners[3].next = 24; }, 0},
      {"polygon material", [](BspFile& f) { f.polygons[2].material = 1; }, 0},
      {"polygon first corner", [](BspFile& f) { f.polygons[2].firstCorner = 24; }, 0},
      {"node child", [](BspFile& f) { f.nodes[2].childB = 6; }, 0},
      {"node list", [](BspFile& f) { f.nodes[2].listB = 6; }, 0},
      {"link polygon", [](BspFile& f) { f.links[1].polygon = 6; }, 0},
      {"link next", [](BspFile& f) { f.links[1].next = 6; }, 0},
      {"corner cycle", [](BspFile& f) { f.corners[3].next = 0; }, 0},
      {"corner shared", [](BspFile& f) { f.polygons[1].firstCorner = 2; }, 0},
      {"two corners", [](BspFile& f) { f.corners[1].next = -1; }, 0},
      {"repeated vertex", [](BspFile& f) { f.corners[2].vertex = f.corners[0].vertex; }, 0},
      {"child cycle", [](BspFile& f) { f.nodes[5].childA = 0; }, 0},
      {"child reached twice", [](BspFile& f) { f.nodes[1].childB = 3; }, 0},
      {"self child", [](BspFile& f) { f.nodes[4].childB = 4; }, 0},
      {"link cycle", [](BspFile& f) { f.links[2].next = 2; }, 0},
      {"zero nodes", [](BspFile& f) { f.nodes.clear(); }, 0},
      {"NaN position", [](BspFile& f) { f.vertices[0].x = NAN; }, 0},
      {"infinite plane", [](BspFile& f) { f.nodes[0].plane[3] = INFINITY; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = bytes;
    if (c.edit) {
      // A copy, so that one case's damage doesn't reach the next.
      BspFile f = good;
      c.edit(f);
      file = EncodeBsp(f);
    }
    if (std::string(c.what) == "huge count") {
      // The link count claims more records than the bytes left.
      file.resize(file.size() - 4);
      // With no links the file ends in their 4-byte count. The bytes put there read, low byte
      // first, as 2147483647, which tests the count against the remaining size before memory is
      // set aside for it.
      file += std::string("\xFF\xFF\xFF\x7F", 4);
    } else if (c.cut) {
      file.resize(c.cut);
    }
    // Starts the log afresh, so the single line expected below belongs to this case.
    OpenLog("test.log", "start");
    WriteTestFile("models/bad.bsp", file);
    std::unique_ptr<Mesh> m(LoadMesh("bad.bsp"));
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(LogLines(), 1) << LogText();
  }
}

TEST_F(MeshFileTest, AVeryDeepTreeIsRefused) {
  BspFile f;
  // A single chain through childA, as deep as it has nodes. 5000 must be refused and 4000
  // accepted, so the depth limit lies between them.
  for (int i = 0; i < 5000; ++i)
    f.nodes.push_back({{0, 0, 0}, {1, 1, 1}, {0, 0, 1, 0}, -1, -1, i + 1 < 5000 ? i + 1 : -1, -1});
  EXPECT_EQ(Load(f), nullptr);
  f.nodes.resize(4000);
  // After the cut the last node still points to 4000, now out of range; left so, the file would be
  // refused for that instead.
  f.nodes.back().childA = -1;
  EXPECT_NE(Load(f), nullptr);
}

}  // namespace
