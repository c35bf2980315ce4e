/*
 * Checks how the mesh, texture and detail texture lists are read from text files and searched
 * afterwards. The fixture writes a few small models and pictures to the test folder; a test then
 * writes a list naming them, loads it, looks entries up and compares return values, counts and the
 * exact log text. The lists, the collision loader and the log are global, so the fixture clears
 * the lists before and after each test. A test that needs a fresh start midway clears the lists or
 * reopens the log itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "engine/mesh/Mesh.h"
#include "engine/texture/Texture.h"
#include "tests/MeshTestSupport.h"
#include "tests/TestSupport.h"
#include "tools/BspWriter.h"
#include "tools/DemoMeshes.h"
#include "tools/DemoScenery.h"
#include "tools/PcxWriter.h"

namespace {

// Two distinct addresses that stand for collision models; they are compared and never read as
// models.
char gCollisionA, gCollisionB;
// Knows two file names and gives null for any other, which is how a test makes a collision model
// fail to load.
CollisionModel* FakeCollision(const char* file) {
  std::string f(file);
  if (f == "a.col") return reinterpret_cast<CollisionModel*>(&gCollisionA);
  if (f == "b.col") return reinterpret_cast<CollisionModel*>(&gCollisionB);
  return nullptr;
}

// Provides two models, one box and two boxes, and four pictures, of which one lies only in the
// detail texture folder.
class ResourceListsTest : public MeshFolderTest {
 protected:
  void SetUp() override {
    MeshFolderTest::SetUp();
    // A fatal failure in the base set-up only returns from that function, so it has to be checked
    // here before files are written.
    if (HasFatalFailure()) return;
    ClearResourceLists();
    MeshDesc d;
    d.materials = {""};
    AddBox(&d, {-1, -1, -1}, {1, 1, 1}, 0);
    WriteTestFile("models/cube.bsp", EncodeBsp(BuildConvexBsp(d)));
    // The description still holds the first box, so two.bsp contains both boxes and can be told
    // from cube.bsp by its node count.
    AddBox(&d, {2, 2, 2}, {3, 3, 3}, 0);
    WriteTestFile("models/two.bsp", EncodeBsp(BuildBsp(d)));
    WriteTestFile("textures/a.pcx", SolidPcx32());
    WriteTestFile("textures/b.pcx", SolidPcx32());
    WriteTestFile("map/dtextures/grass.pcx", SolidPcx32());
    WriteTestFile("textures/rock.pcx", SolidPcx32());
  }
  void TearDown() override {
    ClearResourceLists();
    // Without this the fake loader would stay in place for later tests, and one of them relies on
    // having no loader.
    SetCollisionModelLoader(nullptr);
  }
  // Drops the opening line, "start" plus its line end, 5 + 1 = 6 characters, so an empty result
  // means nothing was logged since the log was opened.
  static std::string LogAfterStart() { return ReadTestFile("test.log").substr(6); }
};

TEST_F(ResourceListsTest, MeshLookupsIgnoreCaseTakeTheFirstAndFallBackToEntryZero) {
  WriteTestFile("lists/models.tx",
                "Fallback cube.bsp cube.col\n"
                "\n"
                "; comment\n"
                "heli two.bsp heli.col\n"
                "HELI cube.bsp other.col\n");
  ASSERT_EQ(LoadMeshList(kMeshListFile), 1);
  EXPECT_EQ(MeshCount(), 3) << "blank and short lines are skipped";
  EXPECT_EQ(LogAfterStart(), "");
  Mesh* fallback = getCollisionMesh(0);
  Mesh* heli = getCollisionMesh(1);
  ASSERT_TRUE(fallback && heli);
  // Two boxes of six faces give 12 nodes, so this is two.bsp and not the fallback cube.
  EXPECT_EQ(heli->nodes.size(), 12u);
  EXPECT_EQ(FindMesh("hElI"), heli) << "the first of two equal names";
  EXPECT_STREQ(GetMeshFileName("heli"), "two.bsp");
  EXPECT_STREQ(GetNameFromNumber(2), "HELI");
  EXPECT_EQ(LogAfterStart(), "");

  EXPECT_EQ(FindMesh("rotor"), fallback);
  EXPECT_STREQ(GetMeshFileName("rotor"), "cube.bsp");
  EXPECT_EQ(FindCollisionMesh("rotor"), nullptr) << "no collision loader yet";
  EXPECT_EQ(GetNameFromNumber(3), nullptr);
  EXPECT_EQ(getCollisionMesh(-1), nullptr);
  // Five lookups miss but four lines appear: the two mesh lookups of "rotor" leave a single line
  // between them.
  EXPECT_EQ(LogAfterStart(),
            "rotor not found in meshlist\n"
            "rotor not found in collision meshlist\n"
            "error in GetNameFromNumber\n"
            "error in getCollisionMesh\n");
}

TEST_F(ResourceListsTest, CollisionModelsComeFromTheInjectedLoader) {
  SetCollisionModelLoader(FakeCollision);
  WriteTestFile("lists/models.tx", "a cube.bsp a.col\nb cube.bsp b.col\n");
  ASSERT_EQ(LoadMeshList(kMeshListFile), 1);
  EXPECT_EQ(FindCollisionMesh("B"), reinterpret_cast<CollisionModel*>(&gCollisionB));
  // "c" is not in the list, so the answer is the collision model of entry 0, a.col.
  EXPECT_EQ(FindCollisionMesh("c"), reinterpret_cast<CollisionModel*>(&gCollisionA));

  WriteTestFile("lists/more.tx", "c cube.bsp c.col\n");
  // The loader returns null for c.col, and that fails the whole call although cube.bsp itself
  // exists; the log line names the mesh file.
  EXPECT_EQ(LoadMeshList("lists\\more.tx"), 0);
  EXPECT_EQ(MeshCount(), 2) << "a failed call adds nothing";
  EXPECT_NE(LogAfterStart().find("ERROR: mesh 'cube.bsp' is not loaded\n"), std::string::npos);
}

// In the missing mesh case the first line is good, yet the count ends at 0: a failed load keeps
// none of its entries. A name that is too long only skips its line, and the call fails there
// because no entry remains.
TEST_F(ResourceListsTest, LoadFailures) {
  struct Case {
    const char* what;
    const char* text;  // null: no file
    const char* log;   // expected log, exactly
  } cases[] = {
      {"no file", nullptr, ""},
      {"missing mesh", "a cube.bsp x\nb gone.bsp x\n", "ERROR: mesh 'gone.bsp' is not loaded\n"},
      {"no entries", "; nothing\n\n", "lists\\models.tx holds no entries\n"},
      {"empty file", "", "lists\\models.tx holds no entries\n"},
      {"long name", "abcdefghijklmnopqrstuvwxy cube.bsp x\n",
       "lists\\models.tx: name too long: abcdefghijklmnopqrstuvwxy\n"
       "lists\\models.tx holds no entries\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reopened for each case so that the exact comparison sees this case's lines alone.
    OpenLog("test.log", "start");
    std::remove("lists/models.tx");
    if (c.text) WriteTestFile("lists/models.tx", c.text);
    ClearResourceLists();
    EXPECT_EQ(LoadMeshList(kMeshListFile), 0);
    EXPECT_EQ(MeshCount(), 0);
    // Compared before the lookups below, so anything they log cannot disturb it.
    EXPECT_EQ(LogAfterStart(), c.log);
    EXPECT_EQ(FindMesh("a"), nullptr) << "an empty list gives null";
    EXPECT_EQ(GetMeshFileName("a"), nullptr);
  }
}

TEST_F(ResourceListsTest, A24CharacterNameFitsAnd25IsRefused) {
  WriteTestFile("lists/models.tx",
                "abcdefghijklmnopqrstuvwx cube.bsp x\n"
                "abcdefghijklmnopqrstuvwxy cube.bsp x\n");
  // The load still succeeds: the 25-character name costs only its own line.
  ASSERT_EQ(LoadMeshList(kMeshListFile), 1);
  EXPECT_EQ(MeshCount(), 1);
  EXPECT_STREQ(GetNameFromNumber(0), "abcdefghijklmnopqrstuvwx");
}

TEST_F(ResourceListsTest, The1001stLineIsIgnoredSilently) {
  std::string text;
  // Writes m0 to m1000, one more than fits, so the last entry kept is m999.
  for (int i = 0; i < kMeshListCapacity + 1; ++i)
    text += "m" + std::to_string(i) + " cube.bsp x\n";
  WriteTestFile("lists/models.tx", text);
  ASSERT_EQ(LoadMeshList(kMeshListFile), 1);
  EXPECT_EQ(MeshCount(), kMeshListCapacity);
  EXPECT_STREQ(GetNameFromNumber(kMeshListCapacity - 1), "m999");
  EXPECT_EQ(LogAfterStart(), "");
}

TEST_F(ResourceListsTest, TexturesTakeTheirKeyModeFromTheThirdWord) {
  struct Case {
    const char* line;
    int mode;
    uint32_t key;
  } cases[] = {
      {"a a.pcx ALPHA\n", 2, 0}, {"a a.pcx alpha\n", 2, 0},   {"a a.pcx opaque\n", 1, 0xFF00FF},
      {"a a.pcx\n", 1, 0xFF00FF}, {"a a.pcx alpha2\n", 1, 0xFF00FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ClearResourceLists();
    // Values that no case expects, so a mode left by the previous case cannot pass for a fresh
    // one.
    SetTextureKeyMode(7, 7);
    WriteTestFile("lists/textures.tx", c.line);
    ASSERT_EQ(LoadTextureList(kTextureListFile), 1);
    EXPECT_EQ(gTextureKeyMode, c.mode);
    EXPECT_EQ(gTextureKeyColour, c.key);
  }
}

TEST_F(ResourceListsTest, TextureAndDetailLookups) {
  WriteTestFile("lists/textures.tx", "first a.pcx\nsecond b.pcx\n");
  ASSERT_EQ(LoadTextureList(kTextureListFile), 1);
  EXPECT_EQ(TextureCount(), 2);
  TextureRecord* a = FindTexture("FIRST");
  ASSERT_NE(a, nullptr);
  // The record carries the picture's file name in capitals, not the name used in the list.
  EXPECT_STREQ(a->name, "A.PCX");
  EXPECT_STREQ(FindTexture("second")->name, "B.PCX");
  EXPECT_EQ(FindTexture("third"), a);

  // Detail textures are looked for in map\dtextures\ first, then as named.
  WriteTestFile("map/detail.txt", "grass grass.pcx\nrock textures\\rock.pcx\n");
  ASSERT_EQ(LoadDetailTextureList(kDetailListFile), 1);
  EXPECT_EQ(DetailTextureCount(), 2);
  EXPECT_STREQ(FindDetailTexture("Grass")->name, "GRASS.PCX");
  EXPECT_STREQ(FindDetailTexture("rock")->name, "TEXTURES\\ROCK.PCX");
  EXPECT_EQ(FindDetailTexture("sand"), FindDetailTexture("grass"));
  EXPECT_EQ(LogAfterStart(), "third not found in texturelist\nsand not found in detaillist\n");

  // Only the log starts afresh; the lists keep their entries, so the count of 2 below shows that a
  // failed load leaves them alone.
  OpenLog("test.log", "start");
  WriteTestFile("lists/textures.tx", "x missing.pcx\n");
  EXPECT_EQ(LoadTextureList(kTextureListFile), 0);
  EXPECT_EQ(TextureCount(), 2);
  WriteTestFile("map/detail.txt", "y missing.pcx\n");
  EXPECT_EQ(LoadDetailTextureList(kDetailListFile), 0);
  EXPECT_EQ(LogAfterStart(),
            "ERROR: texture 'missing.pcx' i not loaded\nDetailTexture: error loading missing.pcx\n");
}

TEST_F(ResourceListsTest, ClearEmptiesEveryList) {
  WriteTestFile("lists/textures.tx", "first a.pcx\n");
  WriteTestFile("lists/models.tx", "a cube.bsp x\n");
  ASSERT_EQ(LoadTextureList(kTextureListFile), 1);
  ASSERT_EQ(LoadMeshList(kMeshListFile), 1);
  ClearResourceLists();
  EXPECT_EQ(MeshCount(), 0);
  EXPECT_EQ(TextureCount(), 0);
  // With no entry 0 to fall back on, a miss gives null.
  EXPECT_EQ(FindTexture("first"), nullptr);
  EXPECT_EQ(getCollisionMesh(0), nullptr);
}

TEST_F(ResourceListsTest, TheDemoListsLoadEveryResourceTheyName) {
  std::string error;
  ASSERT_TRUE(GenerateDemoMeshes(".", error)) << error;
  ASSERT_EQ(LoadMeshList(kMeshListFile), 1);
  ASSERT_EQ(LoadTextureList(kTextureListFile), 1);
  ASSERT_EQ(LoadDetailTextureList(kDetailListFile), 1);
  // The five core meshes and eight textures, then the scenery's.
  EXPECT_EQ(MeshCount(), 5 + kDemoSceneryModelCount);
  // Eight core textures and 30 from the scenery make 38.
  EXPECT_EQ(TextureCount(), 38);
  EXPECT_EQ(DetailTextureCount(), 2);
  EXPECT_STREQ(GetNameFromNumber(0), "fallback");
  // A missing "figure" would silently give the fallback mesh here, but it would also log a line,
  // which the empty log at the end rules out.
  EXPECT_GE(FindMeshMaterial(FindMesh("figure"), "body.pcx"), 0);
  for (int i = 0; i < MeshCount(); ++i) {
    Mesh* m = getCollisionMesh(i);
    ASSERT_TRUE(m);
    for (TextureRecord* t : m->materialTextures) EXPECT_NE(t, nullptr) << GetNameFromNumber(i);
  }
  EXPECT_EQ(LogAfterStart(), "");
}

// Packets and objects may still point at a mesh after its list entry is
// cleared or loaded again; under ASan a freed mesh shows at once.
TEST_F(ResourceListsTest, EarlierMeshesOutliveAClearAndAReload) {
  WriteTestFile("lists/models.tx", "a two.bsp x\n");
  ASSERT_EQ(LoadMeshList(kMeshListFile), 1);
  const Mesh* before = FindMesh("a");
  ASSERT_TRUE(before);
  // A copy by value, to compare with the original after its list entry has gone.
  const Mesh copy = *before;

  ClearResourceLists();
  WriteTestFile("lists/models.tx", "a cube.bsp x\n");
  ASSERT_EQ(LoadMeshList(kMeshListFile), 1);
  // A different address shows that the new mesh did not take over the old one's storage.
  EXPECT_NE(FindMesh("a"), before);
  ClearResourceLists();
  WriteTestFile("lists/models.tx", "a gone.bsp x\n");
  EXPECT_EQ(LoadMeshList(kMeshListFile), 0);

  // Fatal on a mismatch, because the loop below indexes both node arrays by the copy's size.
  ASSERT_EQ(before->nodes.size(), copy.nodes.size());
  EXPECT_EQ(before->radius, copy.radius);
  for (size_t i = 0; i < copy.nodes.size(); ++i)
    EXPECT_EQ(before->nodes[i].boxMax[0], copy.nodes[i].boxMax[0]);
  EXPECT_EQ(before->polygons.size(), copy.polygons.size());
}

}  // namespace
