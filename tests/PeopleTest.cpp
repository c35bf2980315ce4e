/*
 * These tests drive single persons step by step through their states: walking, swimming, falling,
 * standing on a moving deck, avoiding obstacles, dying under the downwash. Most call Move directly
 * through Step, so other objects stay still unless a test moves them or updates the grid. The grid
 * owns each person and object added to it and is also where obstacles and water rings are found.
 * Expected values come from short formulas beside the code, with y negative upward and a yaw of 0
 * facing -z.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/math/Geometry.h"
#include "mission/data/HumanModels.h"
#include "mission/people/Bystanders.h"
#include "mission/people/Downwash.h"
#include "mission/people/PeopleStandIns.h"
#include "mission/people/Person.h"
#include "platform/Random.h"
#include "world/collision/CollisionSystem.h"
#include "world/effects/Effects.h"
#include "world/objects/ObjectGrid.h"

namespace {

constexpr double kDt = 1.0 / 30.0;
constexpr double kX = 10000.0, kZ = 10000.0;  // inside the grid, over the sea

CollisionModel gNoShape;  // no nodes: radius 1.0, never touches

// The kinds reported since SetUp, in order, so a test can check both how often and what was
// reported.
std::vector<int32_t> gReports;
void RecordReport(int32_t kind) { gReports.push_back(kind); }

double Distance(const Vec3& a, const Vec3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}
// Leaves the height out, for walkers whose goal counts only on the ground plane.
double FlatDistance(const Vec3& a, const Vec3& b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

// A heading whose facing (-sin h, 0, -cos h) points along (x, z).
double HeadingFacing(double x, double z) { return std::atan2(-x, -z); }

// Each test gets an empty grid, no helicopter, a downwash rate of 1 and the same random seed, so
// neither the tests' order nor earlier draws matter.
class PeopleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grid_ = std::make_unique<ObjectGrid>();
    gObjectGrid = grid_.get();
    gObjectGridRebinRow = 0;
    gPeopleHelicopter = nullptr;
    gDownwashRate = 1.0;
    gReports.clear();
    savedReport_ = PeopleStandIn::ReportProcedureError;
    PeopleStandIn::ReportProcedureError = RecordReport;
    SRand(7);
  }
  // The helicopter and grid pointers are cleared before the grid deletes the objects they lead to.
  void TearDown() override {
    PeopleStandIn::ReportProcedureError = savedReport_;
    gPeopleHelicopter = nullptr;
    gObjectGrid = nullptr;
    grid_.reset();
  }
  // A person filed in the grid (which owns it), with a body of radius r.
  template <typename T, typename... A>
  T* Add(const Vec3& at, double radius, A... args) {
    T* p = new T(args...);
    p->position = at;
    // A radius of 0 means no body at all. Tests use it where avoiding others must play no part.
    if (radius > 0) {
      p->body = new CollisionBody(p, &gNoShape);
      p->body->radius = radius;
    }
    p->UpdateMatrix();
    grid_->Add(p, 1);
    return p;
  }
  // A still object (the helicopter stub, a box) with a body.
  WorldObject* AddObject(const Vec3& at, double radius) {
    // Owned by the grid like the persons, but filed with 0 as a still object.
    auto* o = new WorldObject();
    o->position = at;
    o->body = new CollisionBody(o, &gNoShape);
    o->body->radius = radius;
    o->UpdateMatrix();
    grid_->Add(o, 0);
    return o;
  }
  // Counts the particles over all cells. The moving lists hold persons too, so each object has to
  // be asked for its type.
  int Particles() const {
    int n = 0;
    for (int ix = 0; ix < kGridCells; ++ix)
      for (int iz = 0; iz < kGridCells; ++iz)
        for (WorldObject* o = grid_->Cell(ix, iz).dynamicList; o; o = o->nextInCell)
          if (dynamic_cast<Particle*>(o)) ++n;
    return n;
  }
  // Moves this one person only. Particles do not age meanwhile, which some tests rely on when
  // counting rings.
  void Step(Person* p, int steps = 1) {
    for (int i = 0; i < steps; ++i) p->Move(kDt);
  }

  std::unique_ptr<ObjectGrid> grid_;
  void (*savedReport_)(int32_t) = nullptr;
};

// A set whose pose slot i is the fake mesh i, so a mesh names its slot.
struct FakeSet {
  HumanModelSet set;
  // The address serves only as a mark to compare with. There is no mesh behind it, so it must not
  // be dereferenced.
  Mesh* Slot(int i) { return reinterpret_cast<Mesh*>(&marks[i]); }
  FakeSet() {
    for (int i = 0; i < HumanModelSet::kPoseCount; ++i) set.poses[i] = Slot(i);
  }
  // Runs before the set itself is destroyed, so the set's own clean-up finds null and not these
  // made-up pointers.
  ~FakeSet() {
    for (Mesh*& m : set.poses) m = nullptr;
  }
  // One separate address for each pose, aligned as a real pointer would be.
  alignas(8) char marks[HumanModelSet::kPoseCount][8] = {};
};

TEST_F(PeopleTest, EveryStateShowsThePoseOfItsRow) {
  FakeSet fake;
  // Poses on the rope start at slot 8, and OnRope shows the sixth of them, 13. States without a
  // row of their own, such as 12, 40 or -7, show the standing pose in slot 5, yet the number
  // itself is kept in the person.
  const struct {
    int32_t state;
    int slot;
  } rows[] = {{Standing, 5},      {Laying, 0},       {Kneeling, 2}, {Walking, 6},
              {Running, 7},       {Swimming, 14},    {Sitting, 3},  {LayingInWater, 16},
              {OnRope, 8 + 5},    {InAir, 8},        {InHeli, 3},   {SittingOnEdge, 4},
              {12, 5},            {40, 5},           {-1, 5},       {-7, 5}};
  for (const auto& row : rows) {
    Person p;
    p.models = &fake.set;
    // From another state, so the change shows.
    p.SetState(row.state == Laying ? Walking : Laying);
    p.SetState(row.state);
    EXPECT_EQ(p.state, row.state);
    EXPECT_EQ(p.mesh, fake.Slot(row.slot)) << "state " << row.state;
  }
}

// SetState does nothing when the state is unchanged, so code may replace the mesh, as for the
// poses on the rope, and keep setting the same state each step. A real change picks the mesh anew.
TEST_F(PeopleTest, SettingThePresentStateAgainKeepsAMeshPutInPlace) {
  FakeSet fake;
  Person p;
  p.models = &fake.set;
  p.SetState(Walking);
  Mesh* rope = fake.Slot(10);
  p.mesh = rope;
  p.SetState(Walking);
  EXPECT_EQ(p.mesh, rope);
  p.SetState(Standing);
  EXPECT_EQ(p.mesh, fake.Slot(5));
}

TEST_F(PeopleTest, DeathLaysTheMovingDownAndStays) {
  // Those on the move fall into the lying state for land or water. Those who sit, stand or kneel
  // die in place. Both causes of death must lead to the same result.
  const struct {
    int32_t state;
    bool byTime;  // the time to death ran out, else the health did
    int32_t after;
  } rows[] = {{Walking, false, Laying},  {Running, true, Laying},
              {Swimming, true, LayingInWater}, {Swimming, false, LayingInWater},
              {Sitting, false, Sitting}, {Standing, true, Standing},
              {Kneeling, false, Kneeling}};
  for (const auto& row : rows) {
    Person* p = Add<Person>({kX, 0, kZ}, 0.0);
    p->SetState(row.state);
    // A goal far off, so that a person who was still able to walk or swim would do so.
    p->target = {kX + 50, 0, kZ};
    if (row.byTime) {
      // The time has already run out while the health is still full. The step must bring the
      // health down to 0 too.
      p->health.dying = 1;
      p->health.timeToDeath = -0.01;
    } else {
      // Below zero on purpose: the first step must bring it back to exactly 0.
      p->health.health = -3.0;
    }
    // Twenty steps, since a dead person must not return to its old state later.
    for (int i = 0; i < 20; ++i) {
      Step(p);
      ASSERT_EQ(p->state, row.after) << "from " << row.state << " step " << i;
      ASSERT_EQ(p->health.health, 0.0);
      ASSERT_STREQ(p->health.text, "Dead");
    }
  }
}

TEST_F(PeopleTest, DownwashHarmsOnlyPeopleInTheWater) {
  WorldObject* heli = AddObject({kX, -10.0, kZ}, 6.0);
  gPeopleHelicopter = heli;
  // The loss for one second is (1 - distance / 30) squared x 5/3 x rate. At 15 m that is 0.25 x
  // 5/3 = 0.42, and from 30 m on it is 0. Rows at the same distance differ in state alone: lying
  // on land costs nothing.
  const struct {
    double distance;
    int32_t state;
    double rate;
    double loss;
  } rows[] = {
      {15.0, Swimming, 1.0, 0.25 * 1.6666666666666667},
      {15.0, LayingInWater, 1.0, 0.25 * 1.6666666666666667},
      {15.0, LayingInWater, 0.5, 0.125 * 1.6666666666666667},
      {0.0, LayingInWater, 1.0, 1.6666666666666667},
      {0.0, LayingInWater, 0.5, 0.5 * 1.6666666666666667},
      {0.0, Laying, 1.0, 0.0},
      {0.0, Standing, 1.0, 0.0},
      {10.0, Sitting, 1.0, 0.0},
      {30.0, Swimming, 1.0, 0.0},
      {45.0, LayingInWater, 1.0, 0.0},
  };
  for (const auto& row : rows) {
    // Straight below the rotor hub, at the distance given.
    Vec3 at{kX, heli->position.y + row.distance, kZ};
    // The height follows from y growing downward, so adding the distance puts the person below the
    // helicopter.
    Person* p = Add<Person>(at, 0.0);
    p->SetState(row.state);
    p->target = at;
    gDownwashRate = row.rate;
    // Thirty steps make one second, so the loss can be compared with a rate per second.
    Step(p, 30);
    gDownwashRate = 1.0;
    EXPECT_NEAR(100.0 - p->health.health, row.loss, 1e-9) << row.distance << " " << row.state;
    // Health lost and exposure gathered are the same amount.
    EXPECT_NEAR(p->health.downwashExposure, row.loss, 1e-9);
  }
}

TEST_F(PeopleTest, DownwashFactorFallsOffToZeroAt30Metres) {
  EXPECT_EQ(DownwashFactorAt({kX, 0, kZ}), 0.0);  // no helicopter
  WorldObject* heli = AddObject({kX, 0, kZ}, 6.0);
  gPeopleHelicopter = heli;
  // Just inside the edge, at 29.999 m, the factor is (0.001 / 30) squared = 1.1e-9. It must not
  // turn positive again beyond 30 m, where the square alone would grow.
  const double rows[][2] = {{0, 1.0}, {15, 0.25}, {29.999, 1.111111e-9}, {30, 0}, {300, 0}};
  for (const auto& r : rows) EXPECT_NEAR(DownwashFactorAt({kX + r[0], 0, kZ}), r[1], 1e-9);
}

// Within the last metre the step is scaled by the distance left: 0.5 m away gives half the speed,
// and at the goal the person stands still. The speed field itself is not scaled, which is why the
// expected value is worked out from it.
TEST_F(PeopleTest, AWalkerSlowsOverTheLastMetre) {
  const struct {
    double distance;
    double factor;
  } rows[] = {{5.0, 1.0}, {1.0, 1.0}, {0.5, 0.5}, {0.25, 0.25}, {0.0, 0.0}};
  for (const auto& row : rows) {
    Person* p = Add<Person>({kX, 0, kZ}, 0.0);
    p->SetState(Walking);
    // From rest the first step would be too small to show the factor.
    p->speed = 1.5;  // under way
    p->angles.yaw = 0.0;  // facing -z
    p->target = {kX, 0, kZ - row.distance};
    Step(p);
    double moved = Distance(p->position, p->previousPosition);
    EXPECT_NEAR(moved, row.factor * std::fabs(p->speed) * kDt, 1e-12) << row.distance;
    // The goal is straight ahead or underfoot, so there is nothing to turn to. At distance 0 the
    // direction is undefined and must not swing the person round.
    EXPECT_EQ(p->angles.yaw, 0.0);
  }
}

// A walker turns by at most turnStep a step and walks at 0.7 of its speed while the error is at
// least that large. It thus comes round in an arc and does not turn on the spot.
TEST_F(PeopleTest, ATargetBehindTurnsAtMostOneStepAtSevenTenthsOfTheSpeed) {
  for (double turn : {0.06, 0.03, 0.02}) {
    Person* p = Add<Person>({kX, 0, kZ}, 0.0);
    p->SetState(Walking);
    p->turnStep = turn;
    p->speed = 2.0;
    p->target = {kX, 0, kZ + 40.0};  // straight behind a facing of -z
    double yaw = p->angles.yaw;
    // Half a turn at 0.06 a step takes 3.14159 / 0.06 = 52 steps, and the check after the loop
    // allows one fewer.
    int turning = 0;
    for (int i = 0; i < 1500; ++i) {
      Vec3 f{-std::sin(p->angles.yaw), 0, -std::cos(p->angles.yaw)};
      Vec3 w{p->target.x - p->position.x, 0, p->target.z - p->position.z};
      // Taken before the step, as the step decides by the heading it starts with.
      double error = std::fabs(HeadingError(f.x, f.z, w.x, w.z));
      Step(p);
      double change = std::fabs(p->angles.yaw - yaw);
      ASSERT_LE(change, turn + 1e-12);
      yaw = p->angles.yaw;
      if (error >= turn) {
        ++turning;
        // The speed after the step is the one that was used for the move.
        ASSERT_NEAR(Distance(p->position, p->previousPosition), 0.7 * p->speed * kDt, 1e-9);
      }
    }
    // It came round (pi / turn steps) and arrived.
    EXPECT_GE(turning, int(3.14159 / turn) - 1);
    EXPECT_LT(FlatDistance(p->position, p->target), 1.0) << turn;
  }
}

TEST_F(PeopleTest, ASwimmersSpeedGoesThroughTheControllerOneOrderHigher) {
  // The acceleration a plain Person starts with, as the test does not set one.
  const double a = 2.0;
  const struct {
    int32_t state;
    double first, second;  // speed after one and two steps from rest
  } rows[] = {
      {Walking, a * kDt, 2 * a * kDt},
      {Running, a * kDt, 2 * a * kDt},
      {Swimming, a * kDt * kDt, (1.0 + 1.9) * a * kDt * kDt},
  };
  for (const auto& row : rows) {
    Person* p = Add<Person>({kX, 0, kZ}, 0.0);
    p->SetState(row.state);
    // Far away and straight ahead, so neither the slowing near a goal nor the slowing in a turn
    // takes part.
    p->target = {kX, 0, kZ - 100.0};
    Step(p);
    EXPECT_NEAR(p->speed, row.first, 1e-12) << row.state;
    Step(p);
    EXPECT_NEAR(p->speed, row.second, 1e-12) << row.state;
  }
}

TEST_F(PeopleTest, ASwimmerStaysOnTheSurfaceAndLeavesSmallRings) {
  Person* p = Add<Person>({kX, 0, kZ}, 0.0);
  p->SetState(Swimming);
  p->followGround = 1;
  p->target = {kX + 40.0, 0, kZ};
  for (int i = 0; i < 90; ++i) {
    Step(p);
    // Step does not age the rings. Without this update they would pile up over the 90 steps.
    grid_->Update(kDt);  // the rings fade
    // The sea is the terrain at sea level.
    ASSERT_EQ(p->position.y, 0.0);
  }
  EXPECT_GT(FlatDistance(p->position, {kX, 0, kZ}), 0.5);
  // One a step, each living 0.2 s.
  EXPECT_GE(Particles(), 5);
  // A life of 0.2 s is 6 steps, so about six rings exist at a time. One more or less depends on
  // the step in which a ring ends.
  EXPECT_LE(Particles(), 7);
}

TEST_F(PeopleTest, AFallIntoTheSeaEndsAtTheSurfaceWithOneLargeRing) {
  for (double height : {10.0, 2.0}) {
    // Negative y is up, so the person starts above the water. The places differ with the height,
    // 200 m and 40 m along x.
    Person* p = Add<Person>({kX + 20 * height, -height, kZ}, 0.0);
    p->SetState(InAir);
    p->target = p->position;
    int steps = 0;
    // The limit stops the loop if the fall never reaches the surface.
    while (p->position.y < 0.0 && steps < 300) {
      Step(p);
      ++steps;
    }
    // A free fall of 10 m takes sqrt(20 / 9.82) = 1.43 s, one of 2 m 0.64 s. The tolerance is a
    // little over one step of 0.033 s, as the surface is reached within a step.
    EXPECT_NEAR(steps * kDt, std::sqrt(2 * height / 9.82), 0.04) << height;
    EXPECT_EQ(p->position.y, 0.0);
    EXPECT_EQ(Particles(), 1);
    // Left in the state, it rests on the surface without another ring.
    Step(p, 20);
    EXPECT_EQ(p->position.y, 0.0);
    // The grid is not updated here, so the first ring is still there and a second would make the
    // count 2.
    EXPECT_EQ(Particles(), 1);
    // Deletes the person as well as its ring, so the next height starts counting from zero. The
    // pointer p is dead after this.
    grid_->DeleteAllDynamic();
  }
}

// On a parent the place is kept in the parent's coordinates and turned into a world position at
// each step. The deck drives, turns, heaves and rocks, and the person has to follow all of it.
TEST_F(PeopleTest, AStandingPersonKeepsItsPlaceOnAMovingRockingDeck) {
  const struct {
    double yaw, pitchAmplitude, rollAmplitude, speed;
  } rows[] = {{0.0, 0.0, 0.0, 3.0}, {0.8, 0.05, 0.1, 5.0}, {-2.5, 0.1, 0.05, 0.0}};
  for (const auto& row : rows) {
    // Owned by the test and not filed in the grid, so it is gone at the end of the row while the
    // person lives on.
    auto deck = std::make_unique<WorldObject>();
    deck->position = {kX, 0, kZ};
    deck->angles = {row.yaw, 0, 0};
    Person* p = Add<Person>({kX, 0, kZ}, 0.0);
    p->parent = deck.get();
    p->parentPosition = {2.0, -1.5, -3.0};
    // A standing person does not go to its target, so this must not move it on the deck.
    p->SetTarget({kX + 1, 0, kZ});
    for (int i = 0; i < 300; ++i) {
      double t = i * kDt;
      deck->position.x += std::sin(row.yaw) * row.speed * kDt;
      deck->position.z += std::cos(row.yaw) * row.speed * kDt;
      deck->position.y = 0.3 * std::sin(1.1 * t);
      deck->angles = {row.yaw + 0.01 * t, row.pitchAmplitude * std::sin(0.9 * t),
                      row.rollAmplitude * std::sin(1.3 * t)};
      // After the deck has moved, so the person must use the deck's present pose and not that of
      // the step before.
      Step(p);
      Vec3 expected;
      ParentToWorld(&expected, {2.0, -1.5, -3.0}, &deck->position, &deck->angles);
      ASSERT_NEAR(Distance(p->position, expected), 0.0, 1e-9) << i;
    }
    // Compared exactly: the place on the deck may not be worked out again from the world position,
    // which would gather rounding errors over 300 steps.
    EXPECT_EQ(p->parentPosition.x, 2.0);
    EXPECT_EQ(p->parentPosition.y, -1.5);
    EXPECT_EQ(p->parentPosition.z, -3.0);
    // The grid keeps the person until TearDown, but the deck is freed here, so the link must be
    // cut first.
    p->parent = nullptr;
  }
}

TEST_F(PeopleTest, AWalkerOnATurnedDeckReachesItsGoalInTheDecksFrame) {
  auto deck = std::make_unique<WorldObject>();
  deck->position = {kX, 0, kZ};
  deck->angles = {1.2, 0, 0};
  // An area of 12 by 12 around the middle reaches 6 m each way, so start and goal both lie inside
  // it.
  deck->personArea = {{0, -1, 0}, {0, -1, 0}, 0, 12, 12};
  Person* p = Add<Person>({kX, 0, kZ}, 0.0);
  p->parent = deck.get();
  p->parentPosition = {-4.0, -1.0, -4.0};
  p->SetState(Walking);
  Vec3 goal;
  ParentToWorld(&goal, {4.0, -1.0, 3.0}, &deck->position, &deck->angles);
  // Given in world coordinates and stored in the deck's, as the next three checks show by getting
  // the goal's own numbers back.
  p->SetTarget(goal);
  EXPECT_NEAR(p->targetInParent.x, 4.0, 1e-9);
  EXPECT_NEAR(p->targetInParent.y, -1.0, 1e-9);
  EXPECT_NEAR(p->targetInParent.z, 3.0, 1e-9);
  // Twenty seconds for a walk of sqrt(64 + 49) = 10.6 m across the deck.
  Step(p, 600);
  EXPECT_LT(Distance(p->position, goal), 1.0);
  p->parent = nullptr;
}

// The helicopter as Person::interest, with its right axis as the approach
// axis: from the right the walker goes straight in, from elsewhere around.
TEST_F(PeopleTest, AWalkerComesUpToTheHelicopterFromItsRightSide) {
  const double radius = 4.0;
  // The right side is +x here, as the helicopter has no yaw. Starts at x 40 and 35 lie on that
  // side, while the others have the body between them and the door or beside their way.
  const struct {
    double startX, startZ;
    bool straight;
  } rows[] = {{40, 0, true},    {35, 12, true},    {-40, 0, false},
              {-8, 40, false},  {-8, -40, false},  {-30, -25, false}};
  for (const auto& row : rows) {
    WorldObject* heli = AddObject({kX, 0, kZ}, radius);
    // Five metres to the right, just outside the radius of 4, so the goal itself can be reached
    // without entering the body.
    Vec3 door{kX + 5.0, 0, kZ};
    Person* p = Add<Person>({kX + row.startX, 0, kZ + row.startZ}, 0.5);
    p->SetState(Walking);
    // Already facing the door, so any turn aside comes from avoiding.
    p->angles.yaw = HeadingFacing(door.x - p->position.x, door.z - p->position.z);
    p->target = door;
    p->interest = heli;
    // A copy of the axis, valid because AddObject has updated the matrix.
    p->approachAxis = heli->axisX;
    bool avoided = false;
    double closest = 1e9;
    int i = 0;
    for (; i < 3000 && FlatDistance(p->position, door) > 0.5; ++i) {
      Step(p);
      avoided = avoided || p->avoiding;
      closest = std::min(closest, FlatDistance(p->position, heli->position));
    }
    EXPECT_LE(FlatDistance(p->position, door), 0.5) << row.startX << " " << row.startZ;
    EXPECT_EQ(avoided, !row.straight) << row.startX << " " << row.startZ;
    // Around, not through: the turns may cut a little into the stand-off.
    if (!row.straight) EXPECT_GT(closest, 0.75 * radius) << row.startX << " " << row.startZ;
    // The person goes first, as its interest still points at the helicopter. Both must leave the
    // grid, or they would be obstacles in the next row.
    DeleteWorldObject(p);
    DeleteWorldObject(heli);
  }
}

// What a person carries (a survivor on the stretcher, just above) moves with
// it and is never in its way; avoiding it sent the carrier off for good.
TEST_F(PeopleTest, WhatAPersonCarriesIsNoObstacle) {
  Person* p = Add<Person>({kX, 0, kZ}, 0.5);
  Person* load = Add<Person>({kX, -0.9, kZ}, 1.0);  // lying: longer than wide
  p->SetState(Walking);
  p->angles.yaw = HeadingFacing(1, 0);
  p->target = {kX + 30, 0, kZ};
  // The bodies overlap all the way, with radii of 0.5 and 1.0 and only 0.9 m between them. Without
  // this link the load would count as an obstacle from the first step.
  p->carried = load;
  bool avoided = false;
  for (int i = 0; i < 1800 && FlatDistance(p->position, p->target) > 0.5; ++i) {
    Step(p);
    // Moved by hand after each step, since a carrier's Move does not place its load here.
    load->SetPosition({p->position.x, p->position.y - 0.9, p->position.z});
    avoided = avoided || p->avoiding;
  }
  EXPECT_FALSE(avoided);
  EXPECT_LE(FlatDistance(p->position, p->target), 0.5);
  DeleteWorldObject(p);
  DeleteWorldObject(load);
}

TEST_F(PeopleTest, TwoWalkersMeetingHeadOnEachPickASideOnceAndKeepIt) {
  // The side is drawn at random, so several seeds are tried and the rule has to hold for each.
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    SRand(seed);
    Person* a = Add<Person>({kX, 0, kZ}, 0.5);
    Person* b = Add<Person>({kX + 40, 0, kZ}, 0.5);
    a->SetState(Walking);
    b->SetState(Walking);
    a->angles.yaw = HeadingFacing(1, 0);
    b->angles.yaw = HeadingFacing(-1, 0);
    a->target = {kX + 80, 0, kZ};
    b->target = {kX - 40, 0, kZ};
    // Zero means no side taken so far, so the first choice is not counted as a change.
    double sideA = 0, sideB = 0;
    int changes = 0;
    double closest = 1e9;
    for (int i = 0; i < 1800; ++i) {
      // One always moves before the other, so in each step the second sees where the first has
      // already gone.
      a->Move(kDt);
      b->Move(kDt);
      closest = std::min(closest, FlatDistance(a->position, b->position));
      if (a->avoiding) {
        if (sideA != 0 && sideA != a->avoidSide) ++changes;
        sideA = a->avoidSide;
      }
      if (b->avoiding) {
        if (sideB != 0 && sideB != b->avoidSide) ++changes;
        sideB = b->avoidSide;
      }
    }
    EXPECT_NE(sideA, 0.0) << seed;
    EXPECT_NE(sideB, 0.0) << seed;
    EXPECT_EQ(changes, 0) << seed;
    // The second took the first one's side, so they part.
    EXPECT_EQ(sideA, sideB) << seed;
    EXPECT_EQ(a->lastObstacle, b);
    EXPECT_EQ(b->lastObstacle, a);
    // They passed each other without touching and went on.
    EXPECT_GT(closest, 1.0) << seed;
    EXPECT_LT(FlatDistance(a->position, a->target), 1.0) << seed;
    EXPECT_LT(FlatDistance(b->position, b->target), 1.0) << seed;
    DeleteWorldObject(a);
    DeleteWorldObject(b);
  }
}

TEST_F(PeopleTest, ThePoseBeforeTheFirstMoveIsThePositionAndTheAngles) {
  Person* p = Add<Person>({kX + 3, -1, kZ - 2}, 0.0);
  p->angles = {0.4, 0, 0};
  // No step has been made, so the render pose is not filled in yet and the drawn one must come
  // from the position and the angles.
  EXPECT_EQ(p->DrawPosition().x, kX + 3);
  EXPECT_EQ(p->DrawPosition().z, kZ - 2);
  EXPECT_EQ(p->DrawAngles().yaw, 0.4);
  // The first free move looks for obstacles from there: a box straight ahead
  // of the person, far from the origin, turns it aside at once.
  AddObject({kX + 3, 0, kZ - 10}, 1.0);
  p->SetState(Walking);
  p->target = {kX + 3, 0, kZ - 40};
  p->angles = {0, 0, 0};
  Step(p);
  // One step is enough: the box is 8 m ahead on the straight line to the goal.
  EXPECT_EQ(p->avoiding, 1);
  // Without an offset for the pose, what is drawn is the render position that the move has just
  // stored.
  p->poseOffset = kZeroVector;
  EXPECT_EQ(p->DrawPosition().x, p->renderPosition.x);
}

TEST_F(PeopleTest, AVictimUnderTheRotorInTheWaterReportsOnceAfter15Seconds) {
  WorldObject* heli = AddObject({kX, 0, kZ}, 6.0);
  gPeopleHelicopter = heli;
  Victim* v = Add<Victim>({kX, 0, kZ}, 0.0, "_");
  v->SetState(LayingInWater);
  // Lies at its goal and so stays right at the helicopter's position, where the factor is 1.
  v->target = v->position;
  int reportStep = -1;
  // Thirty seconds, twice what is needed, so a second report would have time to appear. The victim
  // loses 50 of its 100 health and stays alive throughout.
  for (int i = 1; i <= 900; ++i) {
    v->Update(kDt);
    // Keeps the first step only. 25 / (5/3) x 30 makes it step 450, give or take two.
    if (!gReports.empty() && reportStep < 0) reportStep = i;
  }
  ASSERT_EQ(gReports.size(), 1u);
  EXPECT_EQ(gReports[0], 3);
  // 25 at 1 2/3 a second: 15 s, reported on the step that passes it.
  EXPECT_NEAR(reportStep * kDt, 15.0, 2 * kDt);
}

// Only 5 m from the helicopter for a whole minute, but in the state Laying and not LayingInWater,
// so neither exposure nor health changes.
TEST_F(PeopleTest, ALyingVictimOnLandNeverReports) {
  WorldObject* heli = AddObject({kX, -5, kZ}, 6.0);
  gPeopleHelicopter = heli;
  Victim* v = Add<Victim>({kX, 0, kZ}, 0.0, "_");
  EXPECT_EQ(v->state, Laying);
  for (int i = 0; i < 1800; ++i) v->Update(kDt);
  EXPECT_TRUE(gReports.empty());
  EXPECT_EQ(v->health.downwashExposure, 0.0);
  EXPECT_EQ(v->health.health, 100.0);
}

TEST_F(PeopleTest, VictimsStaticPersonsAndSpectatorsStartAsTheirTableSays) {
  Victim v("_");
  StaticPerson s("_");
  Spectator sp("_");
  // Victims and static persons share one set of starting values. The spectator has its own and is
  // checked separately below.
  for (Person* p : {static_cast<Person*>(&v), static_cast<Person*>(&s)}) {
    EXPECT_EQ(p->state, Laying);
    EXPECT_EQ(p->walkSpeed, 1.0);
    EXPECT_EQ(p->runSpeed, 1.0);
    EXPECT_EQ(p->swimSpeed, 1.0);
    EXPECT_EQ(p->turnStep, 0.03);
    EXPECT_EQ(p->mass, 80.0);
  }
  EXPECT_EQ(v.helperNeeded, 1);
  EXPECT_EQ(v.taken, 0);
  EXPECT_EQ(v.isMissionVictim, 0u);
  EXPECT_EQ(sp.state, Walking);
  EXPECT_EQ(sp.runSpeed, 3.0);
  EXPECT_EQ(sp.accel, 1.0);
  EXPECT_EQ(sp.turnStep, 0.02);
  EXPECT_EQ(sp.followGround, 1);
  EXPECT_EQ(sp.roamRadius, 30.0);
}

// The ring is measured from the mission site, whatever the spectator's own place. The inner limit
// of 5 m is fixed, while the outer one follows roamRadius, as the second round with 12 shows.
TEST_F(PeopleTest, ASpectatorsTargetsLieBetween5And30MetresFromTheSite) {
  PeopleStandIn::gMissionSite = {kX + 7, -2, kZ - 3};
  for (double roam : {30.0, 12.0}) {
    Spectator* s = Add<Spectator>(PeopleStandIn::gMissionSite, 0.0, "_");
    s->roamRadius = roam;
    double nearest = 1e9, farthest = 0;
    // With 3000 draws the nearest and the farthest goal come within 0.1 m of the limits, so the
    // checks below test the limits from both sides.
    for (int i = 0; i < 3000; ++i) {
      // A goal at hand makes it pick the next one.
      s->target = s->position;
      s->Update(kDt);
      double d = FlatDistance(s->target, PeopleStandIn::gMissionSite);
      nearest = std::min(nearest, d);
      farthest = std::max(farthest, d);
    }
    EXPECT_GE(nearest, 5.0 - 1e-9);
    EXPECT_LT(nearest, 5.1);
    EXPECT_LE(farthest, roam);
    EXPECT_GT(farthest, roam - 0.1);
    DeleteWorldObject(s);
  }
}

TEST_F(PeopleTest, ASpectatorOnAPlatformStaysInsideItsPersonArea) {
  const struct {
    double yaw, areaAngle, width, length;
  } rows[] = {{0.0, 0.0, 12, 12}, {0.9, 0.0, 12, 12}, {-2.2, 0.4, 20, 14}};
  for (const auto& row : rows) {
    auto platform = std::make_unique<WorldObject>();
    platform->position = {kX, 0, kZ};
    platform->angles = {row.yaw, 0, 0};
    // The centre lies off the platform's origin, and the last row also turns the area on the
    // platform, so a mix-up of the two frames would lead outside.
    platform->personArea = {{1.0, -1.0, -2.0}, {0, -1, 0}, row.areaAngle, row.width, row.length};
    Spectator* s = Add<Spectator>({kX, 0, kZ}, 0.0, "_");
    s->parent = platform.get();
    // Starts in the middle of the area, well inside the limits checked from the first step on.
    s->parentPosition = platform->personArea.centre;
    double c = std::cos(row.areaAngle), sn = std::sin(row.areaAngle);
    for (int i = 0; i < 9000; ++i) {
      s->Update(kDt);
      // Goals are points of the area. The walk between them stays in it but
      // for the swing of a U-turn toward the next goal: at most the
      // diameter of the turning circle.
      const double swing = 2.0 * s->walkSpeed / (s->turnStep * 30.0);
      for (const Vec3* q : {&s->targetInParent, &s->parentPosition}) {
        // A goal must lie inside but for rounding, while the person itself gets the margin for its
        // turns.
        double margin = q == &s->targetInParent ? 1e-9 : swing;
        Vec3 d{q->x - platform->personArea.centre.x, 0, q->z - platform->personArea.centre.z};
        // Turns the offset from the centre into the area's own axes. At angle 0 along is z and
        // across is x, which go with length and width.
        double along = -d.x * sn + d.z * c, across = d.x * c + d.z * sn;
        ASSERT_LE(std::fabs(along), row.length / 2 + margin) << i;
        ASSERT_LE(std::fabs(across), row.width / 2 + margin) << i;
      }
    }
    // The platform is freed at the end of this round while the grid still holds the spectator.
    s->parent = nullptr;
  }
}

}  // namespace
