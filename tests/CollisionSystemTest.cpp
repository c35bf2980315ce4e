/*
 * Checks swept moves, segment queries and nearest-object searches against a small hand-made world.
 * The fixture lays out terrain, a ground plate, two box models and an empty object grid; the tests
 * file objects in that grid and call the collision functions, which take no grid argument, so
 * gObjectGrid must point at the current one. The y axis points down: heights are negative and an
 * upward normal has y = -1. Expected numbers follow from the box faces and the length of the move.
 * The contact velocity test at the end runs without this world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/CollisionTestSupport.h"
#include "tests/TestSupport.h"
#include "world/collision/CollisionSystem.h"
#include "world/objects/ObjectGrid.h"
#include "world/objects/WorldObject.h"
#include "world/terrain/Landscape.h"

namespace {

void ExpectVec(const Vec3& v, double x, double y, double z, double tolerance, const std::string& what) {
  EXPECT_NEAR(v.x, x, tolerance) << what;
  EXPECT_NEAR(v.y, y, tolerance) << what;
  EXPECT_NEAR(v.z, z, tolerance) << what;
}

// Tile (1, 1), x and z from 4096 to 8192: land at 100 m, rising 1 m per
// metre along x from x = 6144 on; sea (no tile) everywhere else.
constexpr double kSlopeStart = 6144.0;
// Gives y, not height, so higher land is more negative: x = 7000 gives -100 - 856 = -956.
double LandHeight(double x) { return x < kSlopeStart ? -100.0 : -100.0 - (x - kSlopeStart); }

// Rebuilds the tile set from nothing, so no tile of an earlier test stays placed. Posts lie 64 m
// apart and hold positive heights, hence the minus sign on LandHeight. The slope starts exactly on
// post 32 (4096 + 64 * 32 = 6144), so no span between two posts contains the bend.
void PlaceTestTerrain() {
  FreeTileLists();
  gTileSet.records.assign(2, TileRecord{});
  gTileSet.tileCount = 1;
  std::memcpy(gTileSet.records[0].name, "hill", 5);
  for (int z = 0; z < kTilePosts; ++z)
    for (int x = 0; x < kTilePosts; ++x)
      gTileSet.records[0].post[kTilePosts * z + x] = float(-LandHeight(4096.0 + 64.0 * x));
  // The filler is stored as a second record, while tileCount stays at 1 and counts the hill tile
  // alone.
  std::memcpy(gTileSet.records[1].name, kFillerTileName, sizeof kFillerTileName);
  PlaceTile(1, 1, "hill");
}

class CollisionSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenLog("test.log", "start");
    PlaceTestTerrain();
    // Proves the terrain before any collision is tried: one point on the flat part of the tile,
    // one on open sea at y = 0. A failure here means the fixture is wrong, not the collision code.
    ASSERT_EQ(TerrainHeight(5000, 5000), -100.0);
    ASSERT_EQ(TerrainHeight(1000, 1000), 0.0);
    plate_ = LoadTestModel(BuildBsp(UpPlateDesc(50.0)), "plate.bsp");
    cube_ = LoadTestModel(BoxBsp({-1, -1, -1}, {1, 1, 1}), "cube.bsp");
    block_ = LoadTestModel(BoxBsp({-2, -2, -2}, {2, 2, 2}), "block.bsp");
    ASSERT_TRUE(plate_ && cube_ && block_);
    // The ground model is handed over as a raw pointer that plate_ still owns, so TearDown takes
    // it back before the models are destroyed.
    SetGroundCollisionModel(plate_.get());
    grid_ = std::make_unique<ObjectGrid>();
    gObjectGrid = grid_.get();
  }
  void TearDown() override {
    grid_.reset();
    gObjectGrid = nullptr;
    SetGroundCollisionModel(nullptr);
    FreeTileLists();
  }
  // An object with a body, filed in the grid.
  WorldObject* Place(CollisionModel* model, Vec3 at, double mass = 1000.0) {
    WorldObject* o = new WorldObject();
    o->position = at;
    o->mass = mass;
    // The matrix has to follow the position just set, because the body and the tests work from the
    // object's world transform.
    o->UpdateMatrix();
    o->body = new CollisionBody(o, model);
    grid_->Add(o, 2);
    return o;
  }
  // Skips the six characters of the first line, "start" and its line break, leaving what the test
  // itself caused to be logged.
  static std::string LogAfterStart() { return ReadTestFile("test.log").substr(6); }

  ScopedTempDir dir_;
  // Bodies in the grid were given raw pointers to these models. The grid is declared after them,
  // and reset in TearDown, so it goes first.
  std::unique_ptr<CollisionModel> plate_, cube_, block_;
  std::unique_ptr<ObjectGrid> grid_;
};

TEST_F(CollisionSystemTest, FallingOntoLandOrSeaStopsAtTheLastFreeEighthWithTheGroundsKind) {
  struct Case {
    const char* what;
    double x, groundY;
    int kind;
  } cases[] = {
      {"land", 5000.0, -100.0, kContactGround},
      {"open sea, no tile", 1000.0, 0.0, kContactSea},
  };
  for (const Case& c : cases) {
    // The cube's bottom is 4 m above the ground; the move of 5 m reaches
    // it at 4/5, so 3/4 is the last free eighth.
    Transform m = Pose({c.x, c.groundY - 5.0, c.x});
    // The pose puts the cube's centre 5 m above the ground. With a half size of 1 its bottom is 4
    // m up, and y grows downwards, so +5 is a fall.
    Vec3 d{0, 5, 0}, r{0, 0, 0};
    CollisionResult res;
    // A non-null marker that is never followed: it shows that a ground hit clears the field
    // instead of leaving the old pointer.
    res.hitObject = reinterpret_cast<WorldObject*>(&res);
    ASSERT_EQ(CollideMovingObject(cube_.get(), &m, &d, &r, &res, nullptr), 1) << c.what;
    EXPECT_EQ(res.kind, c.kind) << c.what;
    EXPECT_EQ(res.otherMass, -1.0) << c.what;
    EXPECT_EQ(res.hitObject, nullptr) << c.what;
    EXPECT_DOUBLE_EQ(res.fraction, 0.75) << c.what;
    // The move is passed by pointer and comes back shortened to the part done, 0.75 * 5 = 3.75.
    // The centre then stands at -5 + 3.75 = -1.25 from the ground.
    ExpectVec(d, 0, 3.75, 0, 1e-12, std::string(c.what) + ": move done");
    EXPECT_NEAR(m.m[1][3], c.groundY - 1.25, 1e-9) << c.what;
    ExpectVec(res.normal, 0, -1, 0, 1e-9, c.what);
    // The contact point is held 5 cm short of the surface, on the mover's side.
    EXPECT_NEAR(res.contactPoint.y, c.groundY - 0.05, 1e-9) << c.what;
    ExpectVec(res.contactVelocity, 0, 0, 0, 0, c.what);
  }
}

TEST_F(CollisionSystemTest, TheGroundPlateLiesAlongTheSlope) {
  // 45 degrees: the plate's normal must be the terrain's own.
  const double x = 7000.0;
  Vec3 n;
  TerrainNormal(x, 5000.0, &n);
  NormalizeInPlace(&n);
  // The land rises towards +x, so its upward normal leans back towards -x by the sine of 45
  // degrees.
  ASSERT_NEAR(n.x, -std::sqrt(0.5), 1e-9);
  Transform m = Pose({x, LandHeight(x) - 3.0, 5000.0});
  Vec3 d{0, 6, 0}, r{0, 0, 0};
  CollisionResult res;
  ASSERT_EQ(CollideMovingObject(cube_.get(), &m, &d, &r, &res, nullptr), 1);
  EXPECT_EQ(res.kind, kContactGround);
  ExpectVec(res.normal, n.x, n.y, n.z, 1e-9, "normal");
  EXPECT_LT(res.fraction, 1.0);
}

TEST_F(CollisionSystemTest, AFreeMoveTakesTheWholeMoveAndLeavesTheContactFieldsAlone) {
  Transform m = Pose({5000, -150, 5000});
  Vec3 d{3, 2, 1}, r{0.1, 0.2, 0.3};
  CollisionResult res;
  // Markers that a free move must leave as they are; a caller can't read these fields as fresh
  // after a return of 0.
  res.kind = 42;
  res.otherMass = 7.0;
  res.contactVelocity = {1, 2, 3};
  ASSERT_EQ(CollideMovingObject(cube_.get(), &m, &d, &r, &res, nullptr), 0);
  Transform want = Pose({5000, -150, 5000});
  // The expected pose fixes the order: translation first, then the turns about x, y and z. With
  // three non-zero angles another order would give a different matrix.
  Translate(3, 2, 1, &want);
  RotateX(0.1, &want);
  RotateY(0.2, &want);
  RotateZ(0.3, &want);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.m[i][j], want.m[i][j], 1e-12);
  EXPECT_EQ(res.kind, 42);
  EXPECT_EQ(res.otherMass, 7.0);
  ExpectVec(res.contactVelocity, 1, 2, 3, 0, "contact velocity");
  EXPECT_EQ(res.hitObject, nullptr);
  ExpectVec(d, 3, 2, 1, 0, "d unchanged");
}

TEST_F(CollisionSystemTest, MovingIntoAnObjectStopsBeforeItWithItsKindAndMass) {
  // Far above the sea; the block's near face lies at x = 1008.3.
  WorldObject* block = Place(block_.get(), {1010.3, -50, 1000}, 800.0);
  // The mover is filed in the grid too, at its own start pose. Passing it as the last argument
  // keeps the sweep from hitting it.
  WorldObject* self = Place(cube_.get(), {1000, -50, 1000});
  Transform m = self->world;
  Vec3 d{8.5, 0, 0}, r{0, 0, 0};
  CollisionResult res;
  ASSERT_EQ(CollideMovingObject(cube_.get(), &m, &d, &r, &res, self), 1);
  EXPECT_EQ(res.hitObject, block);
  EXPECT_EQ(res.kind, kContactObject);
  EXPECT_EQ(res.otherMass, 800.0);
  // The cube's front face starts at 1001, leaving a gap of 7.3 m. Six eighths of 8.5 is 6.375 and
  // still free; seven eighths is 7.4375 and too far.
  EXPECT_DOUBLE_EQ(res.fraction, 0.75);
  EXPECT_NEAR(m.m[0][3], 1006.375, 1e-9);
  ExpectVec(d, 6.375, 0, 0, 1e-12, "move done");
  ExpectVec(res.normal, -1, 0, 0, 1e-12, "normal");
  EXPECT_NEAR(res.contactPoint.x, 1008.25, 1e-9);
  // Unlike d, the travel is not shortened to the part done.
  ExpectVec(res.contactTravel, 8.5, 0, 0, 1e-9, "travel over the whole move");
}

TEST_F(CollisionSystemTest, TwoObjectsOnTheWayGiveTheNearerWhateverTheListOrder) {
  // Near faces at x = 1008.3 and 1010; the end pose touches both.
  for (bool nearFirst : {true, false}) {
    // A fresh grid for each order drops the blocks of the previous round; the global must then be
    // pointed at the new one.
    grid_ = std::make_unique<ObjectGrid>();
    gObjectGrid = grid_.get();
    WorldObject* nearBlock = nullptr;
    if (nearFirst) {
      Place(block_.get(), {1012.0, -50, 1000});
      nearBlock = Place(block_.get(), {1010.3, -50, 1000});
    } else {
      nearBlock = Place(block_.get(), {1010.3, -50, 1000});
      Place(block_.get(), {1012.0, -50, 1000});
    }
    Transform m = Pose({1000, -50, 1000});
    Vec3 d{10.5, 0, 0}, r{0, 0, 0};
    CollisionResult res;
    ASSERT_EQ(CollideMovingObject(cube_.get(), &m, &d, &r, &res, nullptr), 1);
    EXPECT_EQ(res.hitObject, nearBlock) << nearFirst;
    // The front face starts at 1001 and the nearer block at 1008.3, so contact comes at 7.3 m of
    // the 10.5 m move.
    EXPECT_LT(res.fraction, 7.3 / 10.5) << nearFirst;
    EXPECT_LE(m.m[0][3] + 1.0, 1008.3) << nearFirst << ": the pose kept is free";
    EXPECT_NEAR(m.m[0][3], 1000 + res.fraction * 10.5, 1e-9) << nearFirst;
  }
}

TEST_F(CollisionSystemTest, TheMoversOwnReachDecidesWhichBodiesAreSwept) {
  // A bar 8 m long moves 1 m into a small cube 4.2 m beyond the end pose's
  // centre. The owner has neither a body nor a mesh: only the bar's own
  // radius (4.06) lets the sphere test (with the cube's 0.87) reach it.
  std::unique_ptr<CollisionModel> bar = LoadTestModel(BoxBsp({-4, -0.5, -0.5}, {4, 0.5, 0.5}), "bar.bsp");
  std::unique_ptr<CollisionModel> small =
      LoadTestModel(BoxBsp({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}), "small.bsp");
  ASSERT_TRUE(bar && small);
  WorldObject* cube = Place(small.get(), {1005.2, -50.2, 1000.15});
  WorldObject owner;
  owner.position = {1000, -50, 1000};
  Transform m = Pose(owner.position);
  Vec3 d{1, 0, 0}, r{0, 0, 0};
  CollisionResult res;
  ASSERT_EQ(CollideMovingObject(bar.get(), &m, &d, &r, &res, &owner), 1);
  EXPECT_EQ(res.hitObject, cube);
  // The bar's end starts at 1004 and the cube's face is at 1004.7, so a 1 m move is free for less
  // than 0.7 of its length.
  EXPECT_LT(res.fraction, 0.7);
}

TEST_F(CollisionSystemTest, SegmentsLookOnlyAtBodiesAroundTheirStartAndNeverAtTheGround) {
  // Cell (5, 5), flat land at y = -100; the cubes hang 20 m above it.
  const double cx = kGridOrigin + 256 * 5 + 128, cz = cx;
  WorldObject* nearer = Place(cube_.get(), {cx + 20, -120, cz});
  WorldObject* farther = Place(cube_.get(), {cx + 40, -120, cz});
  // Set 3 m aside in z, so that segments aimed at it pass clear of the other two cubes, which
  // reach just 1 m from cz.
  WorldObject* distant = Place(cube_.get(), {cx + 600, -120, cz + 3});  // two cells on
  struct Case {
    const char* what;
    Vec3 p0, p1;
    WorldObject* ignore;
    WorldObject* hit;
    double fraction;
  } cases[] = {
      {"the nearer of two", {cx, -120, cz}, {cx + 100, -120, cz}, nullptr, nearer, 0.19},
      {"the ignored one passed over", {cx, -120, cz}, {cx + 100, -120, cz}, nearer, farther, 0.39},
      {"a body beyond the cells around the start", {cx, -120, cz + 3}, {cx + 700, -120, cz + 3},
       nullptr, nullptr, 1.0},
      {"the same body from near by", {cx + 500, -120, cz + 3}, {cx + 700, -120, cz + 3}, nullptr,
       distant, 0.495},
      {"into the ground", {cx, -110, cz}, {cx, -50, cz}, nullptr, nullptr, 1.0},
  };
  for (const Case& c : cases) {
    CollisionResult res;
    // Old values that each query must overwrite, even on a miss, where the fraction has to come
    // back as 1.
    res.fraction = 0.3;
    res.contactVelocity = {1, 1, 1};
    int hit = CollideSegment(c.p0, c.p1, &res, c.ignore);
    EXPECT_EQ(hit, c.hit ? 1 : 0) << c.what;
    EXPECT_EQ(res.hitObject, c.hit) << c.what;
    // A later, nearer hit shortens a segment that ends 5 cm before the
    // first one: the product of the fractions is off by that much.
    EXPECT_NEAR(res.fraction, c.fraction, 1e-3) << c.what;
    ExpectVec(res.contactVelocity, 0, 0, 0, 0, c.what);
    if (c.hit) {
      EXPECT_EQ(res.kind, kContactObject);
      EXPECT_EQ(res.otherMass, 1000.0);
      // Segments that hit something run along x, so the x difference is their whole length.
      double length = c.p1.x - c.p0.x;
      EXPECT_NEAR(res.contactPoint.x, c.p0.x + c.fraction * length - 0.05, 1e-9) << c.what;
    }
  }
  // The two cubes in the other list order.
  grid_ = std::make_unique<ObjectGrid>();
  gObjectGrid = grid_.get();
  // The objects filed before belong to the replaced grid, so their pointers are not used from here
  // on.
  Place(cube_.get(), {cx + 40, -120, cz});
  Place(cube_.get(), {cx + 20, -120, cz});
  CollisionResult res;
  ASSERT_EQ(CollideSegment({cx, -120, cz}, {cx + 100, -120, cz}, &res, nullptr), 1);
  // Taking the far cube first would give 0.39 * 19 / 38.95 = 0.19024. The tight tolerance
  // therefore also shows that the nearer cube was met first.
  EXPECT_NEAR(res.fraction, 0.19, 1e-9);
  EXPECT_NEAR(res.hitObject->position.x, cx + 20, 0);
}

TEST_F(CollisionSystemTest, ABodyWithoutAModelIsLoggedNeverHitButStillFound) {
  WorldObject* ghost = Place(nullptr, {5000, -120, 5000});
  EXPECT_EQ(LogAfterStart(), "Collision model not loaded\n");
  // Without a model to measure, the radius falls back to 1 m, which keeps the object usable in
  // distance searches.
  EXPECT_EQ(ghost->body->radius, 1.0);
  CollisionResult res;
  EXPECT_EQ(CollideSegment({4990, -120, 5000}, {5010, -120, 5000}, &res, nullptr), 0);
  Transform m = Pose({4995, -120, 5000});
  // The move from 4995 to 5005 carries the cube right through the ghost's position.
  Vec3 d{10, 0, 0}, r{0, 0, 0};
  EXPECT_EQ(CollideMovingObject(cube_.get(), &m, &d, &r, &res, nullptr), 0);
  EXPECT_EQ(FindNearestObject(nullptr, {5003, -120, 5000}), ghost);
}

TEST_F(CollisionSystemTest, NearestConeAndAheadQueries) {
  const double x = 5000, z = 5000;
  WorldObject* a = Place(cube_.get(), {x + 8, -100, z});       // 8 m ahead
  WorldObject* b = Place(cube_.get(), {x + 30, -100, z + 1});  // 30 m, nearly ahead
  WorldObject* c = Place(cube_.get(), {x, -100, z + 6});       // 6 m to the side
  const Vec3 p{x, -100, z}, ahead{1, 0, 0};

  EXPECT_EQ(FindNearestObject(nullptr, p), c);
  EXPECT_EQ(FindNearestObject(c, p), a);

  struct ConeCase {
    double angle, range;
    // The angle is measured from the axis to one side: c stands at 1.57 radians and is inside 2.0.
    // The range is exclusive and measured to the centre, so a at exactly 8 m is missed with range
    // 8.
    WorldObject* want;
  } cones[] = {{0.2, 100, a}, {0.2, 5, nullptr}, {2.0, 100, c}, {0.2, 8.0, nullptr}};
  for (const ConeCase& k : cones)
    EXPECT_EQ(FindObstacleInCone(nullptr, p, ahead, k.angle, k.range), k.want)
        << k.angle << " " << k.range;

  // A negative range means no limit. With a ignored, b is found at 30 m although it stands 1 m off
  // the line, which is less than its radius of about 1.73; a range of 10 leaves it out.
  struct AheadCase {
    WorldObject* ignore;
    double range;
    WorldObject* want;
  } aheads[] = {
      {nullptr, -1.0, a}, {nullptr, 10.0, a}, {nullptr, 5.0, nullptr}, {a, -1.0, b}, {a, 10.0, nullptr},
  };
  for (const AheadCase& k : aheads)
    EXPECT_EQ(FindObstacleAhead(k.ignore, p, ahead, k.range), k.want) << k.range;
  // Standing within a body's radius takes it whatever the direction.
  Vec3 side{0, 0, -1};
  EXPECT_EQ(FindObstacleAhead(nullptr, {x + 8.5, -100, z}, side, -1.0), a);
  EXPECT_EQ(FindObstacleAhead(nullptr, {x + 8.5, -100, z - 3}, side, -1.0), nullptr);
}

TEST(ContactVelocityTest, MovingAndTurningObjectsGiveThePointsVelocityPerSecond) {
  // A null result is refused with 0, while a result without an object counts as success with zero
  // velocity.
  EXPECT_EQ(ContactVelocity(nullptr), 0);
  CollisionResult none;
  none.contactVelocity = {5, 5, 5};
  EXPECT_EQ(ContactVelocity(&none), 1);
  ExpectVec(none.contactVelocity, 0, 0, 0, 0, "no object");

  WorldObject o;
  o.position = {10, 0, 10};
  o.velocity = {1, 0, 0};
  CollisionResult res;
  res.hitObject = &o;
  res.contactPoint = {10, 0, 11};
  ASSERT_EQ(ContactVelocity(&res), 1);
  // Object velocities are per simulation step; at 30 steps a second, 1 m per step becomes 30 m/s.
  ExpectVec(res.contactVelocity, 30, 0, 0, 1e-12, "moving");

  o.velocity = kZeroVector;
  o.angularRate = {0.1, 0, 0};  // turning about y
  ASSERT_EQ(ContactVelocity(&res), 1);
  // The point lies 1 m along z from the centre. One step turns it to (sin 0.1, cos 0.1), and that
  // chord times 30 is the velocity: about 2.995 in x and -0.15 in z, not the tangent's 3 and 0.
  ExpectVec(res.contactVelocity, 30 * std::sin(0.1), 0, 30 * (std::cos(0.1) - 1), 1e-12, "turning");
}

}  // namespace
