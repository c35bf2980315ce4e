// Tree, pole, object-script and object-list files read back through the
// game's loaders: good files, and damaged ones that must fail cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/files/VFile.h"
#include "engine/files/ResourceLists.h"
#include "tests/CollisionTestSupport.h"
#include "tests/MeshTestSupport.h"
#include "world/collision/CollisionModel.h"
#include "world/collision/CollisionResult.h"
#include "world/objects/ObjectGrid.h"
#include "world/objects/WorldObject.h"
#include "world/poles/Poles.h"
#include "world/scenery/ObjectLists.h"
#include "world/scenery/Primitives.h"
#include "world/scenery/SceneObjects.h"
#include "world/trees/TreeManager.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The bytes go out lowest first by shifting, so the files are the same on a host of either byte
// order: U32(7) gives 07 00 00 00. These strings hold zero bytes, so they must stay std::string
// with their length and not pass through a C string.
std::string U32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[size_t(i)] = char(v >> (8 * i));
  return s;
}

// The double's bits are copied into an integer and then shifted out lowest byte first, as in U32.
// memcpy is the defined way to read those bits; a pointer cast would break the aliasing rules.
std::string F64(double d) {
  uint64_t v;
  std::memcpy(&v, &d, 8);
  std::string s(8, '\0');
  for (int i = 0; i < 8; ++i) s[size_t(i)] = char(v >> (8 * i));
  return s;
}

// Builds a pole file: the line count, then for each line its type id, its pole count and 24 bytes
// a pole. A line of three poles thus takes 8 + 72 bytes. AreaPoleFiles cuts its damaged files at
// offsets worked out from this layout, so a change here moves those cuts too.
std::string Poles(const std::vector<std::pair<uint32_t, std::vector<Vec3>>>& lines) {
  std::string s = U32(uint32_t(lines.size()));
  for (const auto& [id, poles] : lines) {
    s += U32(id) + U32(uint32_t(poles.size()));
    for (const Vec3& p : poles) s += F64(p.x) + F64(p.y) + F64(p.z);
  }
  return s;
}

class SceneryTest : public MeshFolderTest {
 protected:
  // The tree and pole types live in globals shared by the whole test program, so they are emptied
  // both here and in TearDown; otherwise a test would see types loaded by the one before. The box
  // reaches from y = -4 to y = 0 because height is negative y in this world.
  void SetUp() override {
    MeshFolderTest::SetUp();
    SetCollisionModelPath("models\\", 0);
    WriteTestFile("models/box.bsp", EncodeBsp(BoxBsp({-1, -4, -1}, {1, 0, 1})));
    WriteTestFile("textures/bark.pcx", SolidPcx32());
    gTreeManager.Reset();
    gPoleTypes.Reset();
  }
  void TearDown() override {
    gTreeManager.Reset();
    gPoleTypes.Reset();
    ResetCollisionModels();
  }

  // One good tree type: the header line and the five level lines a type must have. Only the width
  // differs between levels, 2, 3, 4, 5 and 6, so a test can tell which line a level was read from;
  // the height is 10 in all of them.
  static std::string TreeType(const char* name) {
    std::string s = std::string("tree ") + name + " bark.pcx\n";
    for (int i = 0; i < 5; ++i) s += "box.bsp box.bsp " + std::to_string(2 + i) + " 10\n";
    return s;
  }
};

// The distances and the density grow in a straight line with the detail d: near 50 + 200d, fade
// 200 + 300d, far 500 + 700d, density 0.01 + 0.2d. For 0.45 that gives 140, 335, 815 and 0.1.
// Values outside 0 to 1 end at the nearer limit, and NaN, which fails every ordered comparison,
// must come out as 0.
TEST_F(SceneryTest, TreeDetailSetsTheDistancesAndIsClamped) {
  struct Case {
    double set, d, d1, d2, d3, density;
  } cases[] = {{0.45, 0.45, 140, 335, 815, 0.1}, {0.0, 0.0, 50, 200, 500, 0.01},
               {1.0, 1.0, 250, 500, 1200, 0.21}, {1.7, 1.0, 250, 500, 1200, 0.21},
               {-0.2, 0.0, 50, 200, 500, 0.01},  {NAN, 0.0, 50, 200, 500, 0.01}};
  for (const Case& c : cases) {
    TreeManager m;
    m.SetTreeDetail(c.set);
    EXPECT_DOUBLE_EQ(m.detail(), c.d) << c.set;
    EXPECT_NEAR(m.nearDistance(), c.d1, 1e-9);
    EXPECT_NEAR(m.fadeDistance(), c.d2, 1e-9);
    EXPECT_NEAR(m.farDistance(), c.d3, 1e-9);
    EXPECT_NEAR(m.density(), c.density, 1e-12);
  }
}

TEST_F(SceneryTest, TreeSequenceMatchesTheHashAndStaysInTheForest) {
  // t = u * 0xE357, h = u ^ ((t >> 16 arithmetic) | (t << 16)).
  uint32_t u = 14089, t = u * 0xE357u;
  EXPECT_EQ(TreeHash(u), u ^ (uint32_t(int32_t(t) >> 16) | (t << 16)));
  uint32_t neg = 0x9000u, tn = neg * 0xE357u;  // t with its top bit set
  EXPECT_EQ(TreeHash(neg), neg ^ (uint32_t(int32_t(tn) >> 16) | (tn << 16)));
  ForestType f;
  f.x = 1000;
  f.z = 2000;
  f.radius = 50;
  f.typeCount = 2;
  f.types[0] = 3;
  f.types[1] = 7;
  // Both runs start from copies of the forest's seed and NextTree advances the copy it is given.
  // Equal seeds must give equal trees, since tree places are not stored but drawn anew from the
  // seed.
  uint32_t a = f.seed, b = f.seed;
  for (int i = 0; i < 200; ++i) {
    TreeSpot s = NextTree(f, &a);
    TreeSpot r = NextTree(f, &b);
    EXPECT_EQ(s.position.x, r.position.x);
    EXPECT_LE(std::hypot(s.position.x - 1000, s.position.z - 2000), 50.0 + 1e-9);
    // Only the first typeCount entries of types may be picked, here 3 and 7. The level has to stay
    // within 0 to 4 because it selects one of the five level lines of a type.
    EXPECT_TRUE(s.type == 3 || s.type == 7);
    EXPECT_GE(s.level, 0);
    EXPECT_LT(s.level, 5);
  }
}

// Lines that do not start a tree are skipped between types, but a fault inside a type fails the
// whole load and leaves that type uncounted. A null in the last column means the case makes no
// check of the log.
TEST_F(SceneryTest, TreeTypeFiles) {
  struct Case {
    const char* what;
    std::string text;
    int ok, types;
    const char* logged;
  } cases[] = {
      {"two types", "; trees\n" + TreeType("pine") + "something else\n" + TreeType("birch"), 1, 2,
       nullptr},
      {"missing texture", "tree pine nothere.pcx\n", 0, 0, "missing texture nothere.pcx"},
      {"short level line", "tree pine bark.pcx\nbox.bsp box.bsp 2\n", 0, 0, "Parsing error"},
      {"missing level lines", "tree pine bark.pcx\nbox.bsp box.bsp 2 10\n", 0, 0,
       "Parsing error"},
      {"missing mesh", "tree pine bark.pcx\nno.bsp box.bsp 2 10\n", 0, 0, "missing model no.bsp"},
      {"long name", "tree " + std::string(300, 'n') + " bark.pcx\n", 0, 0, "too long"},
      {"long mesh word", "tree p bark.pcx\n" + std::string(500, 'm') + " box.bsp 1 2\n", 0, 0,
       nullptr},
  };
  for (const Case& c : cases) {
    gTreeManager.Reset();
    WriteTestFile("lists/trees.txt", c.text);
    EXPECT_EQ(gTreeManager.LoadTreeTypes("lists\\trees.txt"), c.ok) << c.what;
    EXPECT_EQ(gTreeManager.typeCount(), c.types) << c.what;
    if (c.logged) EXPECT_NE(ReadTestFile("test.log").find(c.logged), std::string::npos) << c.what;
  }
  gTreeManager.Reset();
  WriteTestFile("lists/trees.txt", TreeType("pine"));
  ASSERT_EQ(gTreeManager.LoadTreeTypes("lists\\trees.txt"), 1);
  // The leading :: is needed: inside the test body plain TreeType finds the fixture's helper
  // function, which hides the struct of the same name.
  const ::TreeType& t = gTreeManager.type(0);
  EXPECT_STREQ(t.name, "pine");
  // Width 6 stands on the fifth level line only (2 + 4), so this shows that the lines fill the
  // levels in file order. The radius checked below has no word in the file; the loader has to
  // derive it.
  EXPECT_DOUBLE_EQ(t.width[4], 6.0);
  EXPECT_DOUBLE_EQ(t.height[2], 10.0);
  EXPECT_GT(t.radius[0], 1.0);
  EXPECT_NE(t.mesh[3], nullptr);
}

// A forest line reads x, z, radius, tree count, number of type indexes, then the indexes. Two
// types are loaded first, so 0 and 1 are the valid indexes; in "4 1 1 9 -1" the second 1 is a
// repeat and 9 and -1 are out of range, which leaves one type. A bad index list returns 0 yet
// keeps the forest with the indexes read so far, while impossible sizes drop the forest and still
// return 1.
TEST_F(SceneryTest, ForestFiles) {
  WriteTestFile("lists/trees.txt", TreeType("pine") + TreeType("birch"));
  ASSERT_EQ(gTreeManager.LoadTreeTypes("lists\\trees.txt"), 1);
  struct Case {
    const char* what;
    std::string text;
    int ok, forests, firstTypes;
  } cases[] = {
      {"two forests", "100 200 50 30 2 0 1\n300 400 20 10 1 1\n", 1, 2, 1},
      {"repeats and out of range", "100 200 50 30 4 1 1 9 -1\n", 1, 1, 1},
      {"bad header word skipped", "x 100 200 50 30 1 0\n", 1, 1, 1},
      {"bad index word", "100 200 50 30 2 0 zz\n", 0, 1, 1},
      {"index list cut short", "100 200 50 30 3 0\n", 0, 1, 1},
      {"negative count dropped", "100 200 -5 30 1 0\n", 1, 0, 0},
      // Cut to the word buffer, the number is still far beyond any map.
      {"long word", std::string(5000, '7') + " 1 2 3 0\n", 1, 0, 0},
      {"beyond any map dropped", "7e51 200 5 30 1 0\n100 200 5 2e8 1 0\n", 1, 0, 0},
      {"empty", "", 1, 0, 0},
  };
  for (const Case& c : cases) {
    // A new list for each case keeps the forest counts apart, while the tree types loaded above
    // stay in the manager for all of them.
    ForestList list;
    WriteTestFile("a/trees.dat", c.text);
    EXPECT_EQ(gTreeManager.LoadForests("a\\trees.dat", &list), c.ok) << c.what;
    EXPECT_EQ(list.count, c.forests) << c.what;
    // Cases without a forest leave the head null, so the checks on the newest forest apply only
    // where there is one.
    if (list.head) {
      // The newest forest first: the last of the file.
      EXPECT_EQ(list.head->typeCount, c.firstTypes) << c.what;
      EXPECT_EQ(list.head->seed, kForestSeed);
    }
  }
  ForestList list;
  // A missing file returns 0, unlike the empty file above, which is a valid area without trees and
  // returns 1. The log repeats the path just as the caller wrote it.
  EXPECT_EQ(gTreeManager.LoadForests("a\\none.dat", &list), 0);
  EXPECT_NE(ReadTestFile("test.log").find("treefile not found a\\none.dat"), std::string::npos);
  // Kept types of "repeats and out of range": 1 once.
  WriteTestFile("a/trees.dat", "100 200 50 30 5 1 1 9 -1 0\n");
  // The line announces five indexes, but typeCount counts the kept ones: 1 and 0, in file order.
  // Code that walks types must go by typeCount, not by the number in the file.
  ASSERT_EQ(gTreeManager.LoadForests("a\\trees.dat", &list), 1);
  ASSERT_EQ(list.head->typeCount, 2);
  EXPECT_EQ(list.head->types[0], 1);
  EXPECT_EQ(list.head->types[1], 0);
}

TEST_F(SceneryTest, GenerateBandsAreStableAndFollowTheDetail) {
  WriteTestFile("lists/trees.txt", TreeType("pine"));
  ASSERT_EQ(gTreeManager.LoadTreeTypes("lists\\trees.txt"), 1);
  ForestList list;
  // AddForest takes position, radius and tree count and returns a forest without types, so the
  // test adds type 0 by hand. With detail 0.45 the bands end at 140, 335 and 815, and the density
  // of 0.1 makes 10 of the 100 trees the first trees, those still drawn at 600.
  ForestType* f = gTreeManager.AddForest(&list, 10000, 10000, 40, 100);
  f->types[f->typeCount++] = 0;
  gTreeManager.SetCurrentForests(&list);
  gTreeManager.SetTreeDetail(0.45);
  // The distance 237.5 lies halfway through the fade band: (237.5 - 140) / (335 - 140) = 0.5. In
  // each row the shadows equal meshes plus billboards, so a tree that changes from mesh to
  // billboard keeps its shadow and is not counted twice.
  struct Case {
    double distance;
    int meshes, billboards, shadows;
  } cases[] = {
      {0, 10 + 45, 0, 55},       // near: first and extra trees as meshes
      {237.5, 10, 45, 55},       // fade 0.5 ... minus the camera's offset below
      {600, 0, 10, 10},          // beyond the fade band: billboards only
      {900, 0, 0, 0},            // beyond the far distance
  };
  for (const Case& c : cases) {
    // Camera south of the forest looking north (heading 0 is +z).
    Vec3 cam = {10000, -30, 10000 - c.distance};
    gTreeManager.Generate(cam, {0, 0, 0}, 60);
    int m = gTreeManager.meshesDrawn, b = gTreeManager.billboardsDrawn;
    EXPECT_EQ(m, c.meshes) << c.distance;
    EXPECT_EQ(b, c.billboards) << c.distance;
    EXPECT_EQ(gTreeManager.shadowsDrawn, c.shadows) << c.distance;
    // A second call with the same camera must draw the same counts. This shows both that the
    // counters start again with each call and that the trees do not change from frame to frame
    // while the camera stands still.
    gTreeManager.Generate(cam, {0, 0, 0}, 60);
    EXPECT_EQ(gTreeManager.meshesDrawn, m);
    EXPECT_EQ(gTreeManager.billboardsDrawn, b);
  }
  // Looking away from a distant forest sees nothing.
  gTreeManager.Generate({10000, -30, 9500}, {kPi, 0, 0}, 60);
  // The camera is 500 from the forest, well inside the far distance of 815, so nothing but the
  // turned view can make this zero.
  EXPECT_EQ(gTreeManager.shadowsDrawn, 0);
  // The camera then stands in the middle of the forest, where the first case drew 55 meshes, so
  // the zero below comes from the missing list alone. It also leaves the global manager without a
  // pointer to the local list, which ends with this test.
  gTreeManager.SetCurrentForests(nullptr);
  gTreeManager.Generate({10000, -30, 10000}, {0, 0, 0}, 60);
  EXPECT_EQ(gTreeManager.meshesDrawn, 0);
}

TEST_F(SceneryTest, TreeCollisionStopsAMoveIntoATreeAndNotWithoutDetail) {
  WriteTestFile("lists/trees.txt", TreeType("pine"));
  ASSERT_EQ(gTreeManager.LoadTreeTypes("lists\\trees.txt"), 1);
  ForestList list;
  // The 20 trees stand within 3 of (5000, 5000). The ball starts at x = 4995, outside that circle,
  // and the move of 10 carries it right through, so it must meet a tree when collision is on.
  ForestType* f = gTreeManager.AddForest(&list, 5000, 5000, 3.0, 20);
  f->types[f->typeCount++] = 0;
  gTreeManager.SetCurrentForests(&list);
  auto ball = LoadTestModel(BoxBsp({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}), "ball.bsp");
  ASSERT_TRUE(ball);
  for (double detail : {0.5, 0.0}) {
    gTreeManager.SetTreeDetail(detail);
    // The transform is made anew for each detail because Collide moves it on a hit; m[0][3] is its
    // x position. A second pass starting from the moved one could not show that detail 0 leaves it
    // untouched.
    Transform m = Pose({4995, -2, 5000});
    Vec3 d = {10, 0, 0}, r = {0, 0, 0};
    CollisionResult res;
    int hit = gTreeManager.Collide(ball.get(), &m, 1.0, &d, &r, &res);
    if (detail > 0) {
      ASSERT_EQ(hit, 1);
      EXPECT_LT(m.m[0][3], 5001.0);
      EXPECT_LT(res.fraction, 1.0);
      EXPECT_EQ(res.kind, 1);
      EXPECT_DOUBLE_EQ(res.otherMass, 100.0);
    } else {
      EXPECT_EQ(hit, 0);
      EXPECT_DOUBLE_EQ(m.m[0][3], 4995.0);  // untouched with detail 0
    }
  }
  // The list is local and ends before TearDown runs, so the manager must let go of it here or it
  // would hold a dangling pointer until its reset.
  gTreeManager.SetCurrentForests(nullptr);
}

// A type is counted as soon as its "pole" line is accepted, so a later fault in the block returns
// 0 with a count of 1, while a name that is too long leaves 0. The table holds ten types: an
// eleventh is dropped and the load still succeeds.
TEST_F(SceneryTest, PoleTypeFiles) {
  const std::string good =
      "// types\npole wood\nmodel box.bsp\ncolmodel box.bsp\nid 7\n"
      "wire bark.pcx (1.5, -8, 0) 0.1\nwire bark.pcx (-1.5, -8, 0) 0.1\n}\n"
      "pole steel\nmodel box.bsp\n}\n";
  struct Case {
    const char* what;
    std::string text;
    int ok, types;
  } cases[] = {
      {"two types", good, 1, 2},
      {"short wire", "pole p\nmodel box.bsp\nwire bark.pcx (1, 2) 0.1\n}\n", 0, 1},
      {"missing wire texture", "pole p\nmodel box.bsp\nwire no.pcx (1, 2, 3) 0.1\n}\n", 0, 1},
      {"missing model", "pole p\nmodel no.bsp\n}\n", 0, 1},
      {"id without number", "pole p\nid\n}\n", 0, 1},
      {"long name", "pole " + std::string(200, 'p') + "\n", 0, 0},
      {"eleven types", [] {
         std::string s;
         for (int i = 0; i < 11; ++i) s += "pole p" + std::to_string(i) + "\nmodel box.bsp\n}\n";
         return s;
       }(), 1, 10},
  };
  for (const Case& c : cases) {
    gPoleTypes.Reset();
    WriteTestFile("lists/Poles.txt", c.text);
    EXPECT_EQ(gPoleTypes.Load("lists\\Poles.txt"), c.ok) << c.what;
    EXPECT_EQ(gPoleTypes.count, c.types) << c.what;
  }
  gPoleTypes.Reset();
  // The third type has no model line and holds an unknown word, and neither fails the load. The
  // second type has no id line and ends up with id 1, which is also its index.
  WriteTestFile("lists/Poles.txt", good + "pole x\nwire bark.pcx (0,0,0) 1\n" +
                                       std::string(7, 'w') + "\n}\n");
  ASSERT_EQ(gPoleTypes.Load("lists\\Poles.txt"), 1);
  EXPECT_EQ(gPoleTypes.types[0].id, 7);
  EXPECT_EQ(gPoleTypes.types[1].id, 1);
  EXPECT_EQ(gPoleTypes.types[0].wireCount, 2);
  EXPECT_DOUBLE_EQ(gPoleTypes.types[0].wires[0].attach.x, 1.5);
  EXPECT_NE(gPoleTypes.FindById(7), nullptr);
}

TEST_F(SceneryTest, AreaPoleFiles) {
  WriteTestFile("lists/Poles.txt",
                "pole wood\nmodel box.bsp\nid 7\nwire bark.pcx (1.5, -8, 0) 0.1\n}\n");
  std::vector<Vec3> three = {{100, 0, 100}, {100, 0, 150}, {100, 0, 200}};
  std::string good = Poles({{7, three}, {3, {{0, 0, 0}, {10, 0, 0}}}, {7, {}}});
  // The file claims 0xFFFFFFFF lines and 0x40000000 poles but is 12 bytes long. At 24 bytes a pole
  // the product is 0 in 32-bit arithmetic, so the loader has to compare counts with the bytes left
  // in a way that cannot wrap, and before it reserves memory.
  std::string huge = U32(0xFFFFFFFFu) + U32(7) + U32(0x40000000u);
  // Lines are kept only when whole. The cut at 4 + 8 + 24 + 12 ends halfway through the second
  // pole, so no line is left; the cut at 4 + 8 + 72 + 2 ends in the second line's head, so the
  // first survives although the result is 0. A line without poles is skipped, which makes three
  // lines in the good file into two.
  struct Case {
    const char* what;
    std::string bytes;
    bool types;
    int ok, lines;
  } cases[] = {
      {"three lines, one empty", good, true, 1, 2},
      {"no lines", U32(0), true, 1, 0},
      {"empty file", "", true, 0, 0},
      {"cut in a position", good.substr(0, 4 + 8 + 24 + 12), true, 0, 0},
      {"cut in a line head", good.substr(0, 4 + 8 + 72 + 2), true, 0, 1},
      {"counts beyond the file", huge, true, 0, 0},
      {"unknown type, none loaded", Poles({{9, three}, {9, three}}), false, 1, 0},
  };
  for (const Case& c : cases) {
    gPoleTypes.Reset();
    // The last case leaves the type table empty, so an unknown id has no first type to fall back
    // on and its lines are dropped without failing the load.
    if (c.types) ASSERT_EQ(gPoleTypes.Load("lists\\Poles.txt"), 1);
    WriteTestFile("a/poles.dat", c.bytes);
    PoleLineList list;
    EXPECT_EQ(LoadAreaPoles("a\\poles.dat", &list), c.ok) << c.what;
    EXPECT_EQ(list.count, c.lines) << c.what;
  }
  PoleLineList none;
  EXPECT_EQ(LoadAreaPoles("a\\missing.dat", &none), 0);
  // The unknown id 3 falls back to the first type with its two lines.
  PoleLineList list;
  ASSERT_EQ(LoadAreaPoles("a\\poles.dat", &list), 1);  // the last case's file
  // Success alone would hide the dropped lines, so the log has to name the id that was asked for.
  EXPECT_NE(ReadTestFile("test.log").find("wanted 9"), std::string::npos);
}

TEST_F(SceneryTest, PoleHeadingsIgnoreTheSlopeAndWiresJoinThePoles) {
  WriteTestFile("lists/Poles.txt",
                "pole wood\nmodel box.bsp\ncolmodel box.bsp\nid 0\nwire bark.pcx (1.5, -8, 0) 0.1\n}\n");
  ASSERT_EQ(gPoleTypes.Load("lists\\Poles.txt"), 1);
  // Along +x, climbing steeply: heading pi/2 whatever the slope.
  WriteTestFile("a/poles.dat", Poles({{0, {{100, 0, 100}, {130, -40, 100}, {160, -80, 100}}}}));
  PoleLineList list;
  ASSERT_EQ(LoadAreaPoles("a\\poles.dat", &list), 1);
  // The heading comes from x and z alone: each step is 30 along x and 0 along z, which is pi/2,
  // and the rise of 40 must not enter. The last pole has no next one to point at, yet must have
  // the same heading.
  for (PolePlacement* p = list.head->first; p; p = p->next)
    EXPECT_NEAR(p->angles.yaw, kPi / 2, 1e-9);
  ObjectGrid grid;
  BuildPoleLines(&list, &grid);
  PolePlacement* first = list.head->first;
  ASSERT_NE(first->created, nullptr);
  ASSERT_EQ(first->created->wireCount, 1);
  // The wire is attached at (1.5, -8, 0). From the first pole at height 0 it starts at -8, and at
  // the next pole, at -40, it ends at -48. Turned by pi/2 the sideways 1.5 falls along z, so the
  // far end keeps the pole's own x of 130.
  EXPECT_NEAR(first->created->wires[0].a.y, -8.0, 1e-9);
  EXPECT_NEAR(first->created->wires[0].b.x, first->next->position.x + 0.0, 1e-9);
  EXPECT_NEAR(first->created->wires[0].b.y, -48.0, 1e-9);
  EXPECT_NE(first->created->body, nullptr);
  // A pole holds the wires that run to the next pole, so the last of a line has none.
  EXPECT_EQ(first->next->next->created->wireCount, 0);  // the last pole
  // Only the created objects go: the placements stay in the list, which is why first can still be
  // read on the next line.
  ResetPoles(&list);
  EXPECT_EQ(first->created, nullptr);
}

TEST_F(SceneryTest, ObjectScripts) {
  struct Case {
    const char* what;
    const char* text;
    int ok;
    const char* special;
    double p0;
    int person, cargo, unimportant;
    // The expected texts hold the single byte B4 for the accent, as the log does. Typing the
    // accent into this source as UTF-8 would give two bytes, and the search would find nothing.
    const char* logged;
  } cases[] = {
      {"ship", "AI ship\n", 1, "ship", 2.0, 0, 0, 0, nullptr},
      {"smoke by AI", "ai smoke\n", 1, "smoke", 2.0, 0, 0, 0, nullptr},
      {"smoke line", "Smoke 5.5\n", 1, "Smoke", 5.5, 0, 0, 0, nullptr},
      {"bad smoke", "smoke lots\n", 0, "", 0, 0, 0, 0, "Couldn\xB4t parse smoke"},
      {"comments", "// AI ship\n;AI ship\n\n  ; x\n", 1, "", 0, 0, 0, 0, nullptr},
      {"AI without a name", "AI\n", 0, "", 0, 0, 0, 0, nullptr},
      {"twister", "Twister (0,-999,-999) (3.14,-999,-999) 1\n", 1, "Twister", 0, 0, 0, 0,
       nullptr},
      {"twister period 0", "Twister (0,0,0) (1,1,1) 0\n", 0, "", 0, 0, 0, 0, "period"},
      {"bad twister", "Twister (0,0) (1,1,1) 1\n", 0, "", 0, 0, 0, 0, "Couldn\xB4t parse Tweister"},
      {"light", "Warninglight glow.pcx 2 2 1.5 0.2 1\n", 1, "Warninglight", 2, 0, 0, 0, nullptr},
      {"light period -1", "Warninglight glow.pcx 2 2 -1 0.2 1\n", 0, "", 0, 0, 0, 0, "period"},
      {"short light", "Warninglight glow.pcx 2 2\n", 0, "", 0, 0, 0, 0, nullptr},
      {"person area", "PersonArea (0,0,10) (0,0,0) (5,0,0)\n", 1, "", 0, 1, 0, 0, nullptr},
      {"bad person area", "PersonArea (0,0,10) (0,0,0)\n", 0, "", 0, 0, 0, 0,
       "failed parsing PersonArea"},
      {"cargo", "CargoPos (1,2,3)\nObjectIsNotImportant\n", 1, "", 0, 0, 1, 1, nullptr},
      {"two-number cargo", "CargoPos (1,2)\n", 0, "", 0, 0, 0, 0, "failed parsing CargoPosition"},
      {"unknown", "Fly away\n", 0, "", 0, 0, 0, 0, "Fly is an unknown function in BSP-script"},
      {"long name", "AI aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n", 0, "",
       0, 0, 0, 0, nullptr},
  };
  BspScript script;
  // A full record first: each script below must start from nothing.
  WriteTestFile("models/full.txt",
                "AI airbag\nPersonArea (0,0,10) (0,0,0) (5,0,0)\nCargoPos (1,2,3)\n"
                "ObjectIsNotImportant\n");
  ASSERT_EQ(script.Parse("models\\full.txt"), 1);
  for (const Case& c : cases) {
    // Without this refill the flags would often be 0 already from the case before, and a Parse
    // that forgot to clear them would pass.
    script.Parse("models\\full.txt");
    WriteTestFile("models/s.txt", c.text);
    EXPECT_EQ(script.Parse("models\\s.txt"), c.ok) << c.what;
    // A failed script is judged by its result and log only; the other columns of such rows are
    // fillers, and the record's contents after a failure are not relied on.
    if (!c.ok) {
      if (c.logged)
        EXPECT_NE(ReadTestFile("test.log").find(c.logged), std::string::npos) << c.what;
      continue;
    }
    EXPECT_STREQ(script.specialName, c.special) << c.what;
    EXPECT_DOUBLE_EQ(script.p[0], c.p0) << c.what;
    EXPECT_EQ(script.hasPersonArea, c.person) << c.what;
    EXPECT_EQ(script.hasCargoPosition, c.cargo) << c.what;
    EXPECT_EQ(script.notImportant, c.unimportant) << c.what;
  }
  // A script is optional: a missing file counts as success and leaves an empty record, even though
  // the record was full or half read before.
  EXPECT_EQ(script.Parse("models\\missing.txt"), 1);
  EXPECT_EQ(script.specialName[0], 0);
  EXPECT_EQ(script.hasCargoPosition, 0);
}

// Parse accepts any name after AI; only CreateSpecialObject decides whether it can be built and
// returns null if not. That is why "AI nobody" parses well and makes nothing.
TEST_F(SceneryTest, ScriptsMakeSceneObjectsInAnyLetterCase) {
  BspScript script;
  struct Case {
    const char* text;
    uint8_t kind;
    bool made;
  } cases[] = {{"ai Airbag\n", 1, true},
               {"AI MOELLE\n", 1, true},
               {"twister (0,0,0) (1,1,1) 2\n", 1, true},
               {"warninglight glow.pcx 1 1 1 0 1\n", 1, true},
               {"AI ship\n", 0, false},  // nothing bound to build ships here
               {"AI nobody\n", 0, false}};
  for (const Case& c : cases) {
    WriteTestFile("models/s.txt", c.text);
    ASSERT_EQ(script.Parse("models\\s.txt"), 1) << c.text;
    WorldObject* o = script.CreateSpecialObject();
    EXPECT_EQ(o != nullptr, c.made) << c.text;
    if (o) {
      EXPECT_EQ(o->gridKind, c.kind);
      EXPECT_DOUBLE_EQ(o->mass, -1.0);
      WorldObject* copy = o->Clone({1, 2, 3}, {0.5, 0, 0});
      // The pointers are of the base type, so typeid on the objects is what shows that Clone kept
      // the derived class and did not fall back to a plain WorldObject.
      EXPECT_EQ(typeid(*copy), typeid(*o));
      EXPECT_EQ(copy->gridKind, 1);
      EXPECT_DOUBLE_EQ(copy->position.z, 3.0);
      delete copy;
    }
    // The caller owns both the object and its copy. For the rows that make nothing o is null, and
    // deleting null does nothing.
    delete o;
  }
}

TEST_F(SceneryTest, SceneObjectsMove) {
  Vec3 wind = kZeroVector;
  // The wind lambda captures nothing and can still read a static local, so the test changes the
  // wind through this pointer without setting gSceneWind again.
  static Vec3* current;
  current = &wind;
  gSceneWind = [] { return *current; };
  WindSock sock;
  // Calm air has no direction, so the heading must stay finite instead of becoming NaN. The sock
  // then hangs at a pitch of pi/2, and in a wind of 20 it lies near 0, both within its swing of
  // amplitude.
  sock.Update(0.1);
  EXPECT_TRUE(std::isfinite(sock.angles.yaw));
  EXPECT_NEAR(sock.angles.pitch, kPi / 2, sock.amplitude + 1e-6);
  wind = {20, 0, 0};
  sock.Update(0.1);
  EXPECT_LE(std::fabs(sock.angles.pitch), sock.amplitude + 1e-6);
  wind = kZeroVector;
  sock.Update(0.1);
  EXPECT_TRUE(std::isfinite(sock.angles.yaw));

  Windmill mill;
  mill.Update(1.0);
  double calm = mill.angles.roll;
  wind = {0, 0, 20};
  // The roll is set back to 0 so that the second turn is measured from the same start as the calm
  // one; a wind of 20 doubles the turn made in one second.
  mill.angles.roll = 0;
  mill.Update(1.0);
  EXPECT_NEAR(mill.angles.roll, 2.0 * calm, 1e-9);
  // gSceneWind outlives this test, while the old lambda reads the local wind through current.
  // Leaving it set would let a later test read a dead variable.
  gSceneWind = [] { return kZeroVector; };

  // Heading swings from pi to 0 and back; an angle with one end -999 stays.
  Twister tw({0, kTwisterKeep, kTwisterKeep}, {kPi, kTwisterKeep, 0.7}, 1.0);
  tw.angles = {0, 0.25, 0.5};
  double least = 9;
  // With 1.0 as the last argument a full swing takes 2 pi seconds, and 628 steps of 0.01 make
  // 6.28. The yaw therefore reaches 0 near the middle and is back at pi at the end.
  for (int i = 0; i < 628; ++i) {
    tw.Update(0.01);
    least = std::fmin(least, tw.angles.yaw);
    EXPECT_DOUBLE_EQ(tw.angles.pitch, 0.25);
    EXPECT_DOUBLE_EQ(tw.angles.roll, 0.5);
  }
  EXPECT_NEAR(least, 0.0, 1e-3);
  EXPECT_NEAR(tw.angles.yaw, kPi, 1e-3);

  WarningLight a(nullptr, 1, 1, 1.0, 0.2, 1.0), b(nullptr, 1, 1, 1.0, 0.2, 1.0);
  gNightLights = 1;
  // Both start outside the range of the level, so the first reading replaces them. The loop covers
  // 100 steps of 0.01, one whole period of 1.0, and so meets both the lowest level 0.2 and the
  // highest 1.0.
  double lo = 9, hi = -9;
  for (int i = 0; i < 100; ++i) {
    a.Update(0.01);
    a.Draw();
    lo = std::fmin(lo, a.level);
    hi = std::fmax(hi, a.level);
  }
  EXPECT_NEAR(lo, 0.2, 1e-2);
  EXPECT_NEAR(hi, 1.0, 1e-2);
  gNightLights = 0;
  // This light has not been updated and night lights are off, so it has to be at full level
  // without any blinking.
  b.Draw();
  EXPECT_DOUBLE_EQ(b.level, 1.0);
}

// List names are matched without regard to case, so the two index lines fill one list and its two
// cars are entered twice, making 4. The failing rows cover both kinds of file, the index and the
// lists it names.
TEST_F(SceneryTest, ObjectListFiles) {
  const std::string cars =
      "OBJECT car1\n{\nmesh box\nweight 1200\nmaxspeed 30\n"
      "firespot (0,0,0) 1\nfirespot (1,0,0) 1\nfirespot (2,0,0) 1\nfirespot (3,0,0) 1\n"
      "firespot (4,0,0) 1\nhookpos (0,-2,0)\ncargopos (0,-1,0)\n"
      "PersonArea (0,0,10) (0,0,0) (5,0,0)\n}\nOBJECT car2\n{\n}\n";
  struct Case {
    const char* what;
    std::string index, list;
    int ok, entries;
    const char* logged;
  } cases[] = {
      {"one list twice", "; x\nallcars lists\\cars.txt\nALLCARS lists\\cars.txt\n", cars, 1, 4,
       nullptr},
      {"no end", "allcars lists\\cars.txt\n", "OBJECT a\n{\nweight 3\n", 0, 0,
       "failed parsing object!.. No proper ending of file"},
      {"weight without number", "allcars lists\\cars.txt\n", "OBJECT a\nweight\n}\n", 0, 0,
       "failed parsing object in objectlist"},
      {"missing list file", "allcars lists\\none.txt\n", cars, 0, 0, "error parsing"},
      {"index line with one word", "allcars\n", cars, 0, 0, "parsing error"},
      {"long entry name", "allcars lists\\cars.txt\n",
       "OBJECT " + std::string(40, 'c') + "\n}\n", 0, 0, nullptr},
      {"long list name", std::string(150, 'l') + " lists\\cars.txt\n", cars, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    ObjectLists lists;
    WriteTestFile("lists/ObjectLists.txt", c.index);
    WriteTestFile("lists/cars.txt", c.list);
    EXPECT_EQ(lists.Load("lists\\ObjectLists.txt"), c.ok) << c.what;
    ObjectList* l = lists.Find("allcars");
    if (c.ok) {
      ASSERT_NE(l, nullptr);
      EXPECT_EQ(l->count, c.entries);
    }
    if (c.logged) EXPECT_NE(ReadTestFile("test.log").find(c.logged), std::string::npos) << c.what;
  }
  ObjectLists lists;
  // The second index line names a missing file, which makes Load return 0 as in the table above,
  // so the result is not asserted. Both lists must still be there: the first with its cars, the
  // second empty.
  WriteTestFile("lists/ObjectLists.txt", "allcars lists\\cars.txt\nempty lists\\none.txt\n");
  WriteTestFile("lists/cars.txt", cars);
  lists.Load("lists\\ObjectLists.txt");
  ObjectList* l = lists.Find("allcars");
  ASSERT_NE(l, nullptr);
  ObjectListEntry* car1 = l->head->next;  // newest first
  EXPECT_STREQ(car1->name, "car1");
  // An entry has room for four fire spots. The script gives five, with x from 0 to 4; the first
  // four stay in order and the fifth is dropped without failing the load.
  EXPECT_EQ(car1->fireSpotCount, 4);
  EXPECT_DOUBLE_EQ(car1->fireSpots[3].position.x, 3.0);
  EXPECT_DOUBLE_EQ(car1->weight, 1200.0);
  EXPECT_EQ(car1->hasCargopos, 1);
  EXPECT_EQ(car1->hasPersonArea, 1);
  EXPECT_EQ(l->head->mesh, nullptr);  // car2 has no mesh line
  EXPECT_DOUBLE_EQ(l->head->weight, -1.0);
  // RandomEntry returns null both for an unknown list and, further down, for a list without
  // entries, so callers have to test the result in either case.
  EXPECT_EQ(lists.RandomEntry("nothing"), nullptr);
  EXPECT_NE(lists.RandomEntry("allcars"), nullptr);
  ObjectList* empty = lists.Find("empty");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(lists.RandomEntry("empty"), nullptr);
}

}  // namespace

namespace {

TEST_F(SceneryTest, PrimitivesFromTheMeshListAndTheirScripts) {
  WriteTestFile("models/sock.bsp", EncodeBsp(BoxBsp({-1, -1, -1}, {1, 1, 1})));
  // A line holds the primitive's name, its mesh and its collision model. The script is found by
  // the mesh name, so house reads box.txt and airbag reads sock.txt. The lists have to be loaded
  // before the collision models, and both before the library.
  WriteTestFile("lists/models.tx", "house box.bsp box.bsp\nairbag sock.bsp box.bsp\n");
  WriteTestFile("models/box.txt", "ObjectIsNotImportant\n");
  WriteTestFile("models/sock.txt", "ai Airbag\nCargoPos (1,2,3)\n");
  ClearResourceLists();
  ASSERT_EQ(LoadMeshList(kMeshListFile), 1);
  ASSERT_EQ(LoadListedCollisionModels(), 2);
  PrimitiveLibrary lib;
  ASSERT_EQ(lib.Load(), 1);
  EXPECT_EQ(lib.count, 2);
  WorldObject* house = lib.Find("HOUSE");
  ASSERT_NE(house, nullptr);
  EXPECT_EQ(house->important, 0);
  // The script of this house has no PersonArea line, so these are the values an object starts
  // with: width 50 and a normal along y.
  EXPECT_DOUBLE_EQ(house->personArea.width, 50.0);
  EXPECT_DOUBLE_EQ(house->personArea.normal.y, 1.0);
  ASSERT_NE(dynamic_cast<WindSock*>(lib.Find("airbag")), nullptr);
  ObjectGrid grid;
  WorldObject* a = lib.Place(&grid, "house", {5000, 0, 5000}, {0.5, 0, 0});
  WorldObject* b = lib.Place(&grid, "house", {5010, 0, 5000}, {0, 0, 0});
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  // Two placements of one primitive must not share a body, or moving or removing one would affect
  // the other.
  EXPECT_NE(a->body, b->body);
  EXPECT_EQ(a->grid, &grid);
  EXPECT_EQ(a->gridKind, 0);
  WorldObject* sock = lib.Place(&grid, "airbag", {5020, 0, 5000}, {0, 0, 0});
  ASSERT_NE(dynamic_cast<WindSock*>(sock), nullptr);
  EXPECT_EQ(sock->gridKind, 1);
  EXPECT_DOUBLE_EQ(sock->cargoPosition.z, 3.0);
  EXPECT_EQ(lib.Place(&grid, "nothing", {0, 0, 0}, {0, 0, 0}), nullptr);
  EXPECT_NE(ReadTestFile("test.log").find("couldn\xB4t find wanted primitive: nothing"),
            std::string::npos);
  // Create makes an object that stands in no grid and has no body; it belongs to the caller, who
  // deletes it.
  WorldObject* mission = lib.Create("airbag");
  ASSERT_NE(mission, nullptr);
  EXPECT_EQ(mission->body, nullptr);
  delete mission;
  // A script error fails the whole load.
  WriteTestFile("models/box.txt", "CargoPos (1,2)\n");
  PrimitiveLibrary bad;
  EXPECT_EQ(bad.Load(), 0);
  EXPECT_NE(ReadTestFile("test.log").find("failed parsing BSPscript"), std::string::npos);
  // The resource lists are global as well, so they are emptied for the tests that follow.
  ClearResourceLists();
}

}  // namespace
