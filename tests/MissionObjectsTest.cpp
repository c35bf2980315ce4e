/*
 * Steps ships, road vehicles, cargo and debris by hand at a fixed time step and compares their
 * motion with numbers worked out in the tests. The fixture gives a test a fresh ObjectGrid through
 * gObjectGrid and a fixed random seed, and clears the shared globals afterwards. Tests that need
 * land call PlaceTerrain first, because vehicles and parts are set down relative to TerrainHeight;
 * without it there is open sea. World y points down, so land has a negative height and a falling
 * object's y grows. Effects such as smoke, flames and dust are checked by counting their objects
 * in the grid.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/mesh/Mesh.h"
#include "mission/objects/Cargo.h"
#include "mission/objects/Debris.h"
#include "mission/objects/ObjectFactories.h"
#include "mission/objects/ObjectHooks.h"
#include "mission/objects/RoadVehicle.h"
#include "mission/objects/Ship.h"
#include "platform/Random.h"
#include "tests/CollisionTestSupport.h"
#include "tests/TestSupport.h"
#include "world/areas/Area.h"
#include "world/collision/CollisionSystem.h"
#include "world/effects/Effects.h"
#include "world/objects/ObjectGrid.h"
#include "world/roads/RoadNet.h"
#include "world/scenery/ObjectLists.h"
#include "world/scenery/Primitives.h"
#include "world/terrain/Landscape.h"

namespace {

// Thirty steps make a second, so loops of 900 steps cover 30 s.
constexpr double kDt = 1.0 / 30.0;

// Ground from a height function (metres above the sea) on the tiles
// (first..last, first..last); sea (no tile) everywhere else.
void PlaceTerrain(const std::function<double(double, double)>& height, int first = 1,
                  int last = 1) {
  // A test may call this several times with different ground, so the tiles of the last call go
  // before their records are replaced.
  FreeTileLists();
  int tiles = 0;
  // Both ends count: 1 to 1 gives one tile, 0 to 6 gives 7 x 7 = 49.
  for (int tz = first; tz <= last; ++tz)
    for (int tx = first; tx <= last; ++tx) ++tiles;
  // One record more than tileCount: the extra one at the end takes the filler tile's name below.
  gTileSet.records.assign(size_t(tiles) + 1, TileRecord{});
  gTileSet.tileCount = uint32_t(tiles);
  int i = 0;
  for (int tz = first; tz <= last; ++tz)
    for (int tx = first; tx <= last; ++tx, ++i) {
      // Posts are stored row by row along z. The height function gets world coordinates, the
      // tile's corner plus the post's offset, so one function can span several tiles.
      TileRecord& r = gTileSet.records[size_t(i)];
      std::snprintf(r.name, sizeof r.name, "t%d_%d", tx, tz);
      for (int z = 0; z < kTilePosts; ++z)
        for (int x = 0; x < kTilePosts; ++x)
          r.post[kTilePosts * z + x] = float(height(kTileSize * tx + kPostSpacing * x,
                                                    kTileSize * tz + kPostSpacing * z));
    }
  std::memcpy(gTileSet.records[size_t(tiles)].name, kFillerTileName, sizeof kFillerTileName);
  // Tiles are placed in a second pass, once the records and the filler are filled in. The name
  // must be formatted exactly as above, since it is what ties a place on the map to its record.
  for (int tz = first; tz <= last; ++tz)
    for (int tx = first; tx <= last; ++tx) {
      char name[16];
      std::snprintf(name, sizeof name, "t%d_%d", tx, tz);
      PlaceTile(tx, tz, name);
    }
}

// 50 m above the sea, which is y = -50 in world coordinates.
double Flat(double, double) { return 50.0; }

// Counts the objects in the cells' dynamic lists that are a T or derived from T.
template <typename T>
int CountInGrid(ObjectGrid& grid) {
  int n = 0;
  for (int ix = 0; ix < kGridCells; ++ix)
    for (int iz = 0; iz < kGridCells; ++iz)
      for (WorldObject* o = grid.Cell(ix, iz).dynamicList; o; o = o->nextInCell)
        if (dynamic_cast<T*>(o)) ++n;
  return n;
}

// Tests that swap grid_ for a new grid must also set gObjectGrid again, as it is a plain pointer
// to the grid that grid_ owns.
class MissionObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenLog("test.log", "start");
    grid_ = std::make_unique<ObjectGrid>();
    gObjectGrid = grid_.get();
    // A fixed seed makes the random draws repeat from run to run.
    SRand(7);
  }
  void TearDown() override {
    grid_.reset();
    gObjectGrid = nullptr;
    // Tests point this at a RoadNet on their own stack, so it must not carry over into the next
    // test.
    gCurrentRoadNet = nullptr;
    SetGroundCollisionModel(nullptr);
    // Puts the hook a million kilometres off, far outside the roughly 700 m within which a sinking
    // ship goes down.
    gSinkingHookPoint = [] { return Vec3{-1.0e9, 0.0, -1.0e9}; };
    FreeTileLists();
  }

  ScopedTempDir dir_;
  std::unique_ptr<ObjectGrid> grid_;
};

// Ships ---------------------------------------------------------------------

TEST_F(MissionObjectsTest, AShipNeverSetGoingRocksInPlaceKeepingItsHeading) {
  Ship* ship = new Ship();
  ship->SetPosition({2000.0, 0.0, 2000.0});  // open sea
  ship->angles.yaw = 0.8;
  grid_->Add(ship, 1);
  // The roll limits start outside the possible range, so the first step replaces both. If roll
  // were never recorded, the difference would be -2 and the test would fail.
  double minRoll = 1, maxRoll = -1, maxPitch = 0;
  for (int i = 0; i < 900; ++i) {
    ship->Update(kDt);
    ASSERT_EQ(ship->position.x, 2000.0);
    ASSERT_EQ(ship->position.z, 2000.0);
    ASSERT_EQ(ship->position.y, 0.0);
    ASSERT_EQ(ship->angles.yaw, 0.8);
    minRoll = std::min(minRoll, ship->angles.roll);
    maxRoll = std::max(maxRoll, ship->angles.roll);
    maxPitch = std::max(maxPitch, std::fabs(ship->angles.pitch));
  }
  // 30 s at half a radian of phase a second: it rocks both ways.
  EXPECT_LE(maxRoll, 0.06);
  EXPECT_GE(minRoll, -0.06);
  // 30 s at 0.5 rad/s is 15 rad of phase, about 2.4 full swings, so both extremes are passed. The
  // limits above allow a span of at most 0.12.
  EXPECT_GT(maxRoll - minRoll, 0.05);
  EXPECT_LE(maxPitch, 0.02);
  EXPECT_GT(maxPitch, 0.005);
}

TEST_F(MissionObjectsTest, ASailingShipTurnsGentlyKeepsItsSpeedLimitAndStopsAtItsGoal) {
  // A ship at yaw 0 heads for +z, the opposite of a road vehicle. From (2000, 2000) the goals
  // therefore need no turn, a half turn and a quarter turn.
  struct Case {
    const char* what;
    Vec3 goal;
  } cases[] = {{"ahead", {2000, 0, 3000}}, {"behind", {2000, 0, 1400}}, {"abeam", {2600, 0, 2000}}};
  for (const Case& c : cases) {
    Ship ship;
    ship.SetPosition({2000, 0, 2000});
    ship.SetTarget(c.goal);
    ship.SetState(1);
    double topSpeed = 0;
    // Up to 600 s, ample for the longest trip: 1000 m at 7 m/s takes about 143 s.
    for (int i = 0; i < 30 * 600; ++i) {
      double yaw = ship.angles.yaw;
      ship.Update(kDt);
      // At 0.025 rad a step a half turn takes at least 126 steps, a little over 4 s. The check
      // compares raw yaw values, so a jump by a full circle within a step would fail too.
      ASSERT_LE(std::fabs(ship.angles.yaw - yaw), 0.025 + 1e-12) << c.what << " step " << i;
      ASSERT_LE(ship.shipSpeed, 7.0) << c.what;
      topSpeed = std::max(topSpeed, ship.shipSpeed);
    }
    // Shows that the ship really got under way; a ship that crept along would pass the speed limit
    // for nothing.
    EXPECT_GT(topSpeed, 6.0) << c.what;
    // At rest within 2 m of the goal, and it stays there.
    EXPECT_LT(std::hypot(ship.position.x - c.goal.x, ship.position.z - c.goal.z), kShipArrival)
        << c.what;
    EXPECT_EQ(ship.shipSpeed, 0.0) << c.what;
    const Vec3 at = ship.position;
    for (int i = 0; i < 300; ++i) ship.Update(kDt);
    EXPECT_EQ(ship.position.x, at.x) << c.what;
    EXPECT_EQ(ship.position.z, at.z) << c.what;
  }
}

TEST_F(MissionObjectsTest, SetTargetOnLandLooksForWaterAndGivesUpAfter64Tries) {
  // Land on tile (1, 1) only, x and z from 4096 to 8192.
  PlaceTerrain(Flat);
  // The second point lies 54 m inland of the shore at x = 4096, so water is within reach of a few
  // tries.
  struct Case {
    const char* what;
    Vec3 p;
    bool water;
  } cases[] = {
      {"on water", {3000, 0, 3000}, true},
      {"land by the shore", {4150, 0, 6000}, true},
  };
  for (const Case& c : cases) {
    SRand(11);
    Ship ship;
    ship.SetTarget(c.p);
    // With y pointing down, a height of zero or more means water.
    EXPECT_GE(TerrainHeight(ship.goal.x, ship.goal.z), 0.0) << c.what;
    // Picks out the case that starts on water, where the goal must be taken unchanged.
    if (c.p.x < 4096) {
      EXPECT_EQ(ship.goal.x, c.p.x) << c.what;
      EXPECT_EQ(ship.goal.z, c.p.z) << c.what;
    } else {
      // Within 250 m a try, in few tries.
      EXPECT_LT(std::fabs(ship.goal.x - c.p.x), 250.0 * 8) << c.what;
    }
  }
  // Land as far as any try can reach.
  PlaceTerrain(Flat, 0, 6);
  // 14336 is the middle of seven tiles of 4096 m, so the sea is 14336 m away on every side.
  ASSERT_LT(TerrainHeight(14336, 14336), 0.0);
  for (unsigned seed : {1u, 2u, 3u}) {
    SRand(seed);
    Ship ship;
    const Vec3 before = ship.goal;
    // Seeded again after the constructor, so that any draws it makes don't count towards those of
    // SetTarget.
    SRand(seed);
    ship.SetTarget({14336, 0, 14336});
    // The first number after SetTarget shows how many it used: it must equal the one that follows
    // 2 x 64 = 128 plain draws from the same seed.
    int next = Rand();
    EXPECT_EQ(ship.goal.x, before.x);
    EXPECT_EQ(ship.goal.z, before.z);
    // Two draws a try, 64 tries.
    SRand(seed);
    for (int i = 0; i < 2 * kShipTargetTries; ++i) Rand();
    EXPECT_EQ(next, Rand()) << seed;
  }
}

TEST_F(MissionObjectsTest, AShipsVelocityIsItsStepSoTheDeckSpeedComesOutInMetresASecond) {
  Ship* ship = new Ship();
  ship->SetPosition({2000, 0, 2000});
  ship->SetTarget({2000, 0, 4000});
  ship->SetState(1);
  ship->body = new CollisionBody(ship, nullptr);
  grid_->Add(ship, 1);
  for (int i = 0; i < 200; ++i) ship->Update(kDt);
  // A ship doing 5 m/s moves only 0.17 m a step, so mixing up the two units would put the checks
  // below out by a factor of 30.
  ASSERT_GT(ship->shipSpeed, 5.0);
  CollisionResult r;
  r.hitObject = ship;
  // Contact at the ship's own position leaves the rocking no lever arm, so only the forward motion
  // remains.
  r.contactPoint = ship->position;
  ASSERT_EQ(ContactVelocity(&r), 1);
  EXPECT_NEAR(r.contactVelocity.x, ship->shipSpeed * std::sin(ship->angles.yaw), 1e-9);
  EXPECT_NEAR(r.contactVelocity.z, ship->shipSpeed * std::cos(ship->angles.yaw), 1e-9);
  EXPECT_NEAR(r.contactVelocity.y, 0.0, 1e-9);
  // A point on the rail moves with the rocking too.
  r.contactPoint = {ship->position.x + 5.0, ship->position.y, ship->position.z};
  ContactVelocity(&r);
  EXPECT_GT(std::fabs(r.contactVelocity.y), 1e-4);
}

TEST_F(MissionObjectsTest, ASinkingShipGoesDownWhileTheHookIsNear) {
  Mesh mesh;
  mesh.nodes.resize(1);
  mesh.nodes[0].boxMin[1] = -4.0;  // the top of the cabin, 4 m above the origin
  // Static, so that the lambda can read it without a capture while the loop moves it for each
  // case.
  static Vec3 hook;
  gSinkingHookPoint = [] { return hook; };
  struct Case {
    const char* what;
    double hookDistance;
    // Half of the 4 m cabin is under at once, giving y = 2. Thirty of the 60 seconds add the other
    // half, giving y = 4. With the hook 701 m away the ship stays at 2.
    double yAtOnce, yAfter30;
  } cases[] = {
      {"hook beside it", 30.0, 2.0, 4.0},
      {"hook 699 m off", 699.0, 2.0, 4.0},
      {"hook 701 m off", 701.0, 2.0, 2.0},
  };
  for (const Case& c : cases) {
    SinkingShip* ship = CreateSinkingShip(60.0, 0.5);
    ASSERT_NE(ship, nullptr);
    // The sinking depth depends on the mesh's height, so the mesh must be set before the first
    // Update.
    ship->mesh = &mesh;
    // The height passed in is ignored: the ship is put at sea level.
    ship->SetPosition({2000, -7, 2000});
    EXPECT_EQ(ship->position.y, 0.0) << c.what;
    hook = {2000 + c.hookDistance, 0, 2000};
    // A step of no length shows the starting fraction alone, before any time has gone into
    // sinking.
    ship->Update(0.0);
    EXPECT_DOUBLE_EQ(ship->position.y, c.yAtOnce) << c.what;
    for (int i = 0; i < 900; ++i) ship->Update(kDt);
    EXPECT_NEAR(ship->position.y, c.yAfter30, 1e-9) << c.what;
    delete ship;
  }
}

TEST_F(MissionObjectsTest, ASinkingShipNeedsBothNumbersAndADurationAboveZero) {
  // The fraction may be 0 but the duration must be above 0 and finite. A refused pair gives a null
  // pointer, which unique_ptr holds without harm.
  struct Case {
    double duration, fraction;
    bool made;
  } cases[] = {{60, 0.5, true},   {600, 0.2, true},     {-999, 0.5, false}, {60, -999, false},
               {0, 0.5, false},   {-5, 0.5, false},     {NAN, 0.5, false},  {INFINITY, 0.5, false},
               {60, NAN, false},  {1e-3, 0.0, true}};
  for (const Case& c : cases) {
    std::unique_ptr<SinkingShip> ship(CreateSinkingShip(c.duration, c.fraction));
    EXPECT_EQ(ship != nullptr, c.made) << c.duration << " " << c.fraction;
  }
}

TEST_F(MissionObjectsTest, ShipScriptsMakeShipsThatCloneAsShips) {
  gMakeSpecialObject = MakeSceneShip;
  WriteTestFile("models/s.txt", "AI ship\n");
  BspScript script;
  ASSERT_EQ(script.Parse("models\\s.txt"), 1);
  std::unique_ptr<WorldObject> ship(script.CreateSpecialObject());
  // Unbound before the checks that follow, so a failure among them can't leave the factory set for
  // later tests.
  gMakeSpecialObject = nullptr;
  ASSERT_NE(ship, nullptr);
  // typeid compares the exact class, so a class derived from Ship would fail here where a
  // dynamic_cast would pass.
  EXPECT_EQ(typeid(*ship), typeid(Ship));
  std::unique_ptr<WorldObject> copy(ship->Clone({2100, 5, 2200}, {0.4, 0, 0}));
  EXPECT_EQ(typeid(*copy), typeid(Ship));
  EXPECT_EQ(copy->gridKind, 1);
  EXPECT_EQ(copy->position.x, 2100);
  EXPECT_EQ(copy->angles.yaw, 0.4);
  WriteTestFile("models/s.txt", "AI airbag\n");
  ASSERT_EQ(script.Parse("models\\s.txt"), 1);
  // A script for another kind of object gives null instead of a ship.
  EXPECT_EQ(MakeSceneShip(script), nullptr);
}

// Cars ----------------------------------------------------------------------

// A vehicle at (5000, 5000) on the flat tile, facing -z (heading 0).
struct VehicleAt {
  // Reads the ground height on construction, so the terrain must be in place before a VehicleAt is
  // made.
  explicit VehicleAt(double speed) {
    v.SetPosition({5000, TerrainHeight(5000, 5000), 5000});
    v.driveSpeed = speed;
    v.UpdateMatrix();
  }
  RoadVehicle v;
};

TEST_F(MissionObjectsTest, AVehicleTurnsOnlyAbove1Point5MetresASecondAndAtMost0Point115) {
  PlaceTerrain(Flat);
  struct Case {
    double speed;
    // Above 1.5 m/s the turn grows with speed, up to 0.115 rad a step at 13.89 m/s. At 7 m/s it is
    // 0.115 x 7 / 13.89 = 0.058 rad. Exactly 1.5 m/s still gives none.
    double turn;
  } cases[] = {{0.0, 0.0}, {1.4, 0.0}, {1.5, 0.0}, {13.88888888888889, 0.115}, {7.0, 0.115 * 7.0 / 13.88888888888889}};
  for (const Case& c : cases) {
    VehicleAt at(c.speed);
    // The goal far to the right: as much turn as it may take.
    at.v.SetTarget({4000, 0, 5000});
    // A single step, so the yaw afterwards is the turn itself. The goal is a quarter circle off,
    // far more than one step can turn.
    at.v.Update(kDt);
    EXPECT_NEAR(std::fabs(at.v.angles.yaw), c.turn, 1e-12) << c.speed;
  }
}

TEST_F(MissionObjectsTest, AnObstacleAheadMakesTheVehicleSwerveRightOfTheLane) {
  PlaceTerrain(Flat);
  struct Case {
    const char* what;
    double ahead;  // metres between the two body surfaces
    double side;   // off the line of travel
    // Half a part to the right against 5 along the lane is an angle of atan(0.5 / 5), about 0.0997
    // rad.
    double weight; // of the swerve against 5 along the lane; 0: none
  } cases[] = {
      {"10 m ahead", 10.0, 0.0, 0.5},
      {"10 m ahead, 20 degrees aside", 10.0, 12.0 * std::sin(0.349), 0.5},
      {"30 m ahead", 30.0, 0.0, 0.0},
      {"10 m ahead, 30 degrees aside", 10.0, 12.0 * std::sin(0.524), 0.0},
  };
  const Vec3 lane{0, 0, -1};
  for (const Case& c : cases) {
    RoadVehicle* car = new RoadVehicle();
    car->SetPosition({5000, TerrainHeight(5000, 5000), 5000});
    // Fast enough to reach the wanted heading in one step: at 13 m/s the turn limit is 0.115 x 13
    // / 13.89 = 0.108 rad, just above the 0.0997 of the swerve.
    car->driveSpeed = 13.0;
    car->body = new CollisionBody(car, nullptr);  // radius 1
    car->UpdateMatrix();
    car->SetTarget({5000, 0, 4000});
    grid_->Add(car, 1);
    WorldObject* block = new WorldObject();
    // The centres stand 2 m further apart than the gap, one radius for each body. A gap of 10 m is
    // thus a centre distance of 12 m, which is where the 12 in the sideways cases comes from.
    block->position = {5000 + c.side, car->position.y, 5000 - 2.0 - c.ahead};
    block->body = new CollisionBody(block, nullptr);
    block->UpdateMatrix();
    grid_->Add(block, 0);
    // An exact distance: the gap of the straight-ahead cases is c.ahead.
    if (c.side != 0.0) block->position.z = 5000 - std::sqrt(std::pow(c.ahead + 2.0, 2) - c.side * c.side);
    car->Drive(kDt, lane);
    // The right of a lane towards -z is -x.
    Vec3 want{-c.weight, 0, -5.0};
    double len = std::hypot(want.x, want.z);
    // A vehicle at heading yaw travels along (-sin yaw, -cos yaw).
    EXPECT_NEAR(-std::sin(car->angles.yaw), want.x / len, 1e-6) << c.what;
    EXPECT_NEAR(-std::cos(car->angles.yaw), want.z / len, 1e-6) << c.what;
    // Both must go before the next case, or the old block would still stand in front of the new
    // car.
    DeleteWorldObject(car);
    DeleteWorldObject(block);
  }
}

TEST_F(MissionObjectsTest, AVehicleLeansWithTheGround) {
  struct Case {
    const char* what;
    std::function<double(double, double)> height;
    double yaw;
  } cases[] = {
      {"flat", Flat, 0.7},
      {"rising along x", [](double x, double) { return 50.0 + 0.2 * (x - 4096); }, 0.0},
      {"rising along x, turned", [](double x, double) { return 50.0 + 0.2 * (x - 4096); }, 1.0},
      {"falling along z", [](double, double z) { return 500.0 - 0.3 * (z - 4096); }, -2.0},
  };
  for (const Case& c : cases) {
    // The ground changes with each case, so it is laid before the vehicle reads its height from
    // it.
    PlaceTerrain(c.height);
    // At rest the vehicle can't turn, which keeps the yaw as set and leaves only the lean to
    // check.
    VehicleAt at(0.0);
    at.v.angles.yaw = c.yaw;
    at.v.SetTarget(at.v.position);
    at.v.Update(kDt);
    // For ground rising 0.2 per metre along x, the downward normal is (0.2, 1, 0) scaled to length
    // 1, about (0.196, 0.981, 0).
    Vec3 n, down;
    TerrainNormal(at.v.position.x, at.v.position.z, &n);
    Vec3 minusN{-n.x, -n.y, -n.z};
    Normalize(&minusN, &down);
    // The model's y axis points down: along the ground's downward normal
    // (pitch and roll are taken apart, so a slope at an angle to the
    // heading comes out a little off).
    EXPECT_NEAR(at.v.axisY.x, down.x, 0.003) << c.what;
    EXPECT_NEAR(at.v.axisY.y, down.y, 0.003) << c.what;
    EXPECT_NEAR(at.v.axisY.z, down.z, 0.003) << c.what;
    EXPECT_NEAR(at.v.angles.yaw, c.yaw, 1e-12) << c.what;
    if (std::string(c.what) == "flat") {
      EXPECT_EQ(at.v.angles.pitch, 0.0);
      EXPECT_EQ(at.v.angles.roll, 0.0);
    }
  }
}

TEST_F(MissionObjectsTest, CarsInAnAreaWithoutRoadsStayWhereTheyWereMade) {
  PlaceTerrain(Flat);
  // A net without roads comes first, no net at all further down; the car must stay put in both.
  RoadNet none;
  gCurrentRoadNet = &none;
  Car* car = new Car();
  car->SetPosition({5000, -50, 5100});
  grid_->Add(car, 1);
  for (int i = 0; i < 90; ++i) grid_->Update(kDt);
  EXPECT_EQ(car->position.x, 5000);
  EXPECT_EQ(car->position.z, 5100);
  EXPECT_EQ(car->roadNode, nullptr);
  gCurrentRoadNet = nullptr;
  for (int i = 0; i < 3; ++i) car->Update(kDt);
  EXPECT_EQ(car->position.x, 5000);
}

TEST_F(MissionObjectsTest, ACarFollowsTheRoadTwoMetresRightOfItsCentreFromNodeToNode) {
  PlaceTerrain(Flat);
  // One straight road along +x, a point every 50 m.
  std::string text = "road\n";
  // 41 points from x = 4200 to 6200.
  for (int i = 0; i <= 40; ++i) text += std::to_string(4200 + 50 * i) + " -50 6000\n";
  WriteTestFile("roads.txt", text + "roadend\n");
  RoadNet roads;
  ASSERT_EQ(roads.Load("roads.txt"), 1);
  roads.BuildGraph();
  gCurrentRoadNet = &roads;
  for (unsigned seed : {3u, 4u, 5u}) {
    SRand(seed);
    Car car;
    // The first Update puts the car on the road and chooses its node; a car just made has none.
    car.Update(kDt);
    ASSERT_NE(car.roadNode, nullptr);
    // With a single road there are no junctions, so the next node can only be a direct neighbour.
    RoadNode* previous = car.roadNode;
    int nodes = 0, checked = 0;
    for (int i = 0; i < 30 * 60; ++i) {
      car.Update(kDt);
      ASSERT_TRUE(std::isfinite(car.position.x) && std::isfinite(car.position.z));
      if (car.roadNode != previous) {
        // Each new node neighbours the last.
        EXPECT_TRUE(car.roadNode == previous->next || car.roadNode == previous->previous);
        previous = car.roadNode;
        ++nodes;
      }
      // Once under way and between the road's ends, it keeps to its lane:
      // heading +x it drives at z = 6000 - 2 (right of +x is -z), heading -x
      // at 6002.
      bool along = std::fabs(std::sin(car.angles.yaw)) > 0.999;
      // Skips the first 10 s and the last 200 m at either end, where the car is still joining its
      // lane or turning round. The sine limit means within about 2.6 degrees of the road's
      // direction.
      if (i > 300 && along && car.position.x > 4400 && car.position.x < 6000) {
        double travelX = -std::sin(car.angles.yaw);
        EXPECT_NEAR(car.position.z, 6000.0 - 2.0 * travelX, 0.3) << seed << " step " << i;
        ++checked;
      }
    }
    // It brakes for each node it drives to: about 10 m/s on average.
    EXPECT_GT(nodes, 8) << seed;
    // Makes sure the lane check really ran and wasn't filtered out by its own conditions.
    EXPECT_GT(checked, 100) << seed;
    // Limits in km/h turned into m/s: 40 to 79.96 km/h is 11.1 to 22.2 m/s.
    EXPECT_LE(car.topSpeed, 79.96 / 3.6 + 1e-12);
    EXPECT_GE(car.topSpeed, 40.0 / 3.6);
  }
}

TEST_F(MissionObjectsTest, TrafficTakesAllcarsEntriesByTheHourAndDensity) {
  PlaceTerrain(Flat);
  WriteTestFile("lists/ObjectLists.txt", "allcars lists\\cars.txt\n");
  WriteTestFile("lists/cars.txt", "OBJECT a\n{\nweight 1000\n}\n");
  // The lists are shared by the whole program, so older entries are dropped before loading.
  gObjectLists.Clear();
  ASSERT_EQ(gObjectLists.Load("lists\\ObjectLists.txt"), 1);
  std::string text = "road\n";
  for (int i = 0; i < 70; ++i) text += std::to_string(4200 + 20 * i) + " -50 6000\n";
  WriteTestFile("roads.txt", text + "roadend\n");
  struct Case {
    // Hours 7 and 22 count as day, 23 and 3 as night. By day the road gets 10 cars, which density
    // 0.5 halves to 5; by night it gets 2. Without a bound factory none are made.
    double hour, density;
    bool bound;
    int cars;
  } cases[] = {{12.0, 1.0, true, 10}, {7.0, 1.0, true, 10}, {22.0, 0.5, true, 5},
               {23.0, 1.0, true, 2},  {3.0, 1.0, true, 2},  {12.0, 1.0, false, 0}};
  for (const Case& c : cases) {
    // A new area for each case, so the count starts from an empty grid.
    Area area("map\\a\\");
    ASSERT_EQ(area.roads.Load("roads.txt"), 1);
    gObjectDensity = c.density;
    gMakeCar = c.bound ? MakeTrafficCar : nullptr;
    area.SpawnTraffic(c.hour);
    EXPECT_EQ(CountInGrid<Car>(*area.grid), c.cars) << c.hour;
  }
  // The fixture's TearDown doesn't restore these globals, so the test does it itself.
  gObjectDensity = 1.0;
  gMakeCar = nullptr;
  gObjectLists.Clear();
}

// Cargo and debris ------------------------------------------------------------

TEST_F(MissionObjectsTest, CargoKeepsTheHookItIsGiven) {
  Cargo cargo;
  EXPECT_EQ(cargo.hookFactor, 1.0);
  EXPECT_EQ(cargo.hookOffset.y, 0.0);
  cargo.SetHook({0.1, -1.5, 0.2}, 2.0);
  EXPECT_EQ(cargo.hookOffset.y, -1.5);
  EXPECT_EQ(cargo.hookOffset.z, 0.2);
  EXPECT_EQ(cargo.hookFactor, 2.0);
  EXPECT_EQ(cargo.Update(kDt), 0);
}

TEST_F(MissionObjectsTest, HeavyPartsSmokeAndBurnWhenSlow) {
  struct Case {
    double mass;
    Vec3 velocity;
    double intensity;  // 0: no smoke
    bool flames;
  } cases[] = {
      {300.0, {0, 0, 0}, 0.0, false},
      {350.0, {0, 0, 0}, 0.0, false},
      {1000.0, {0, 0, 0}, 3.4666666666666668, true},
      {1000.0, {10, 0, 0}, 3.4666666666666668, false},
      {8000.0, {0, 0, 0}, 30.0, true},
  };
  for (const Case& c : cases) {
    // A fresh grid keeps the last case's puffs and flames out of the counts.
    grid_ = std::make_unique<ObjectGrid>();
    gObjectGrid = grid_.get();
    // High above the open sea: nothing to touch for a while.
    Debris* part = new Debris(nullptr, nullptr, c.mass, {2000, -3000, 2000}, c.velocity, kZeroVector);
    grid_->Add(part, 1);
    for (int i = 0; i < 3; ++i) part->Update(kDt);
    int puffs = CountInGrid<SmokePuff>(*grid_);
    EXPECT_EQ(puffs > 0, c.intensity > 0) << c.mass;
    // Looked at after three steps, while a part released at rest falls at only about 1.8 m/s. One
    // thrown at 10 m/s smokes but doesn't burn.
    EXPECT_EQ(CountInGrid<FireFlame>(*grid_) > 0, c.flames) << c.mass;
    // Makes 93 steps with the three above, hence between 18 and 32 puffs. Only the part is
    // stepped, not the grid, so the puffs already made aren't updated meanwhile.
    for (int i = 0; i < 90; ++i) part->Update(kDt);
    if (c.intensity == 0) {
      EXPECT_EQ(CountInGrid<SmokePuff>(*grid_), 0) << c.mass;
      continue;
    }
    // A puff every third to fifth step.
    EXPECT_GE(CountInGrid<SmokePuff>(*grid_), 93 / 5) << c.mass;
    EXPECT_LE(CountInGrid<SmokePuff>(*grid_), 93 / 3 + 1) << c.mass;
    for (int ix = 0; ix < kGridCells; ++ix)
      for (int iz = 0; iz < kGridCells; ++iz)
        for (WorldObject* o = grid_->Cell(ix, iz).dynamicList; o; o = o->nextInCell) {
          if (auto* puff = dynamic_cast<SmokePuff*>(o)) {
            EXPECT_DOUBLE_EQ(puff->size, c.intensity);
          }
        }
  }
  EXPECT_NEAR(Debris::SmokeIntensity(1000.0), 3.47, 0.005);
}

TEST_F(MissionObjectsTest, AFreePartFallsAtTwiceGravityLessThreePercentAStep) {
  Debris part(nullptr, nullptr, 100.0, {2000, -3000, 2000}, kZeroVector, kZeroVector);
  double v = 0, y = -3000;
  for (int i = 0; i < 30; ++i) {
    part.Update(kDt);
    // The position moves with the speed before the 3 % is taken off, so the order of these two
    // lines matters. In the first step y gains 0.0218 m and v becomes 0.6547 x 0.97 = 0.635 m/s.
    y += (v + 19.64 * kDt) * kDt;
    v = (v + 19.64 * kDt) * 0.97;
    ASSERT_NEAR(part.velocity.y, v, 1e-9) << i;
    ASSERT_NEAR(part.position.y, y, 1e-9) << i;
    ASSERT_EQ(part.velocity.x, 0.0);
  }
}

class DebrisGroundTest : public MissionObjectsTest {
 protected:
  void SetUp() override {
    MissionObjectsTest::SetUp();
    PlaceTerrain(Flat);
    plate_ = LoadTestModel(BuildBsp(UpPlateDesc(50.0)), "plate.bsp");
    part_ = LoadTestModel(BoxBsp({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}), "part.bsp");
    ASSERT_TRUE(plate_ && part_);
    // Passes a bare pointer while plate_ keeps ownership. The inherited TearDown clears it before
    // the fixture's members are destroyed.
    SetGroundCollisionModel(plate_.get());
  }
  std::unique_ptr<CollisionModel> plate_, part_;
};

TEST_F(DebrisGroundTest, OnlyContactsFasterThan0Point3RaiseDust) {
  struct Case {
    const char* what;
    // The drop is the gap below the box, whose half height is the 0.5 taken off the start
    // position. From rest the part touches in about the eighth step, at some 4 m/s; thrown at 20
    // m/s it covers 20.65 / 30 = 0.69 m in the first.
    double drop, speed;
    bool dust;
  } cases[] = {
      {"set down gently", 0.6, 0.0, false},
      {"thrown down at 20 m/s", 0.6, 20.0, true},
  };
  for (const Case& c : cases) {
    grid_ = std::make_unique<ObjectGrid>();
    gObjectGrid = grid_.get();
    double ground = TerrainHeight(5000, 5000);
    Debris* part = new Debris(nullptr, part_.get(), 100.0, {5000, ground - 0.5 - c.drop, 5000},
                              {0, c.speed, 0}, kZeroVector);
    grid_->Add(part, 1);
    for (int i = 0; i < 20; ++i) part->Update(kDt);
    EXPECT_EQ(CountInGrid<SpriteFader>(*grid_) > 0, c.dust) << c.what;
    // Smaller y is higher, so this says the centre is still above the ground.
    EXPECT_LT(part->position.y, ground) << c.what;
  }
}

TEST_F(DebrisGroundTest, APartDroppedOnFlatGroundBouncesAndSettles) {
  struct Case {
    const char* what;
    Vec3 velocity, spin;
  } cases[] = {
      {"dropped", {0, 0, 0}, {0, 0, 0}},
      {"thrown and spinning", {6, -4, 3}, {2, 5, -3}},
  };
  for (const Case& c : cases) {
    double ground = TerrainHeight(5000, 5000);
    Debris part(nullptr, part_.get(), 400.0, {5000, ground - 10.0, 5000}, c.velocity, c.spin);
    bool touched = false;
    double lastY = part.position.y, beforeContact = 0.0;
    for (int i = 0; i < 30 * 20; ++i) {
      double before = part.velocity.y;
      // Read before Update, because a contact leaves its push in the acceleration and the
      // following step applies it.
      bool pushed = part.acceleration.y < 0.0;
      part.Update(kDt);
      const double values[] = {part.position.x, part.position.y, part.position.z,
                               part.velocity.x, part.velocity.y, part.velocity.z,
                               part.angles.yaw, part.angles.pitch, part.angles.roll,
                               part.angularRate.x, part.angularRate.y, part.angularRate.z};
      ASSERT_TRUE(AllFinite(values, 12)) << c.what << " step " << i;
      // Never into the ground: the corners reach 0.87 m from the centre.
      ASSERT_LT(part.position.y, ground - 0.45) << c.what << " step " << i;
      // The first contact's push slows the next step's fall.
      if (pushed && !touched) {
        touched = true;
        EXPECT_LT(part.velocity.y, beforeContact) << c.what;
      }
      // When the push is applied, this still holds the fall speed from the start of the step
      // before, the one that made the contact.
      if (!touched) beforeContact = before;
      lastY = part.position.y;
    }
    EXPECT_TRUE(touched) << c.what;
    // At rest on the ground.
    double y = lastY;
    for (int i = 0; i < 30; ++i) part.Update(kDt);
    EXPECT_NEAR(part.position.y, y, 0.01) << c.what;
    // Even balanced on a corner the centre would be only 0.87 m up, so a part higher than 0.9 m
    // hasn't come down.
    EXPECT_GT(part.position.y, ground - 0.9) << c.what;
  }
}

TEST_F(MissionObjectsTest, TheFactoriesMakeTheMissionClasses) {
  std::unique_ptr<WorldObject> car(MakeTrafficCar());
  EXPECT_EQ(typeid(*car), typeid(Car));
  std::unique_ptr<WorldObject> part(
      MakeDebrisPart(nullptr, nullptr, 150.0, {1, 2, 3}, {0.5, 0, 0}, {4, 0, 0}, {0, 1, 0}));
  // After the mass come position, angles, velocity and spin. The values differ between them, so
  // arguments passed on in the wrong order would show up below.
  ASSERT_EQ(typeid(*part), typeid(Debris));
  EXPECT_EQ(part->mass, 150.0);
  EXPECT_EQ(part->angles.yaw, 0.5);
  EXPECT_EQ(part->velocity.x, 4.0);
  EXPECT_EQ(part->angularRate.y, 1.0);
  EXPECT_EQ(part->gridKind, 1);
}

}  // namespace
