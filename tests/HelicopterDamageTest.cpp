// Damage and crash: the contact classes by travel, the earliest contact of
// the four swept tests, rotor strikes, part states, the crash's effects with
// a fixed seed, one explosion per gear unit, crashes off, the scrape's rate
// limit and a missing collision model.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "engine/mesh/Mesh.h"
#include "engine/texture/Texture.h"
#include "heli/damage/DebrisFactory.h"
#include "heli/damage/HelicopterDamage.h"
#include "heli/flight/FlightWorld.h"
#include "heli/helicopter/Helicopter.h"
#include "heli/helicopter/HelicopterResources.h"
#include "heli/helicopter/HelicopterServices.h"
#include "heli/helicopter/HelicopterSound.h"
#include "platform/Random.h"
#include "tests/RendererTestSupport.h"
#include "tests/TestSupport.h"
#include "tools/DemoHelicopter.h"
#include "tools/DemoMeshes.h"
#include "tools/DemoSky.h"
#include "world/collision/CollisionModel.h"
#include "world/collision/CollisionSystem.h"
#include "world/effects/Effects.h"
#include "world/objects/ObjectGrid.h"

namespace {

// Pins the limits between the classes and the cue strengths. The smoke sizes fit 20 times the
// travel, capped at 15: 0.3 gives 6 and 1.0 gives 15 instead of 20. The smallest travel, 0.01,
// gives no smoke. A travel of exactly 1.0 is still a hard touch, and 1.01 is a crash.
TEST(ClassifyTouch, ByContactTravel) {
  const struct {
    double s;
    TouchKind kind;
    double smoke, volume;
  } cases[] = {
      {0.01, TouchKind::Soft, 0.0, 0.0},  {0.1, TouchKind::Soft, 2.0, 0.0},
      {0.15, TouchKind::Soft, 3.0, 0.0},  {0.3, TouchKind::Hard, 6.0, 0.2},
      {0.5, TouchKind::Hard, 10.0, 1.0},  {1.0, TouchKind::Hard, 15.0, 1.0},
      {1.01, TouchKind::Crash, 15.0, 1.0}, {3.0, TouchKind::Crash, 15.0, 1.0},
  };
  for (const auto& c : cases) {
    const TouchCue cue = ClassifyTouch(c.s);
    EXPECT_EQ(cue.kind, c.kind) << c.s;
    EXPECT_NEAR(cue.smokeSize, c.smoke, 1e-9) << c.s;
    EXPECT_NEAR(cue.groundVolume, c.volume, 1e-9) << c.s;
  }
}

// What each of the four swept tests reports, in their order.
struct Sweep {
  double fraction = -1.0;  // below 0: no contact
  double travel = 0.0;
};
// The scripted answers and the call counters share one index order, which Answer and the tests
// rely on: 0 and 1 are the body, 2 and 3 the rotor.
Sweep gSweeps[4];  // body scene, body trees, rotor scene, rotor trees
int gSweepCalls[4];
Helicopter* gHeli = nullptr;

// Stands in for one swept test. Without a contact it returns before writing to the pose or the
// result, so a test can check that both stay as they were.
int Answer(int index, Transform* m, CollisionResult* result) {
  ++gSweepCalls[index];
  const Sweep& s = gSweeps[index];
  if (s.fraction < 0.0) return 0;
  *result = CollisionResult{};
  result->fraction = s.fraction;
  result->contactTravel = {0.0, s.travel, 0.0};
  result->contactPoint = {m->m[0][3], m->m[1][3] + 1.0, m->m[2][3]};
  result->normal = {0.0, -1.0, 0.0};
  // The shift differs for each index: starting from y = 7, the rotor scene test (index 2) leaves
  // 307. The final y thus tells which test's pose the caller kept.
  m->m[1][3] += 100.0 * (index + 1);  // marks whose pose was kept
  return 1;
}
// Body and rotor go through the same two sweep functions, so the model pointer is what tells them
// apart. gHeli must be set before a fake sweep runs.
bool IsRotor(CollisionModel* model) { return model == gHeli->rotorCollision->model; }
int FakeScene(CollisionModel* model, Transform* m, Vec3*, Vec3*, CollisionResult* r, Helicopter*) {
  return Answer(IsRotor(model) ? 2 : 0, m, r);
}
int FakeTrees(CollisionModel* model, Transform* m, double, Vec3*, Vec3*, CollisionResult* r) {
  return Answer(IsRotor(model) ? 3 : 1, m, r);
}

// What the replaced services were asked to do. Stage and view start at -1, so a value that was
// never set differs from the 6 and 8 a crash sends.
struct Calls {
  int destroyed = 0, hullDamaged = 0, hullCollision = 0, noted = 0, marked = 0, deleted = 0;
  int errors16 = 0;
  int stage = -1, view = -1;
  int debris = 0;
};
Calls gCalls;

// Replaces the debris factory: mesh, model and velocities are ignored, and the tests count the
// calls. It returns a plain object, not a null pointer, so the caller has something at the
// requested position to work with.
WorldObject* CountingDebris(Mesh*, CollisionModel*, double, const Vec3& at, const Angles&,
                            const Vec3&, const Vec3&) {
  ++gCalls.debris;
  auto* o = new WorldObject();
  o->position = at;
  return o;
}

class HelicopterDamageTest : public ::testing::Test {
 protected:
  // The order matters: the generated files must exist before the lists are loaded, and the lists
  // before the helicopter is built. The fake sweeps go in last, after one ordinary Update, so that
  // update neither uses them nor adds to their counters.
  void SetUp() override {
    ASSERT_EQ(render_.ok, 1);
    OpenLog("test.log", "start");
    std::string error;
    ASSERT_TRUE(GenerateDemoMeshes(".", error)) << error;
    ASSERT_TRUE(GenerateDemoSky(".", error)) << error;
    ASSERT_TRUE(GenerateDemoHelicopter(".", error)) << error;
    ResetCollisionModels();
    SetMeshPath("models\\", 0);
    SetTexturePath("textures\\", 0);
    SetCollisionModelPath("models\\", 0);
    ClearResourceLists();
    ASSERT_EQ(LoadMeshList(kMeshListFile), 1);
    ASSERT_EQ(LoadListedCollisionModels(), MeshCount());
    ASSERT_EQ(LoadTextureList(kTextureListFile), 1);
    gCalls = Calls{};
    HelicopterServices& s = gHelicopterServices;
    s = DefaultHelicopterServices();
    s.sayHelicopterDestroyed = [] { ++gCalls.destroyed; };
    s.sayHullDamaged = [] { ++gCalls.hullDamaged; };
    s.sayHullCollision = [] { ++gCalls.hullCollision; };
    s.noteDamage = [] { ++gCalls.noted; };
    s.markDestroyed = [] { ++gCalls.marked; };
    s.deleteCarriedObjects = [] { ++gCalls.deleted; };
    s.reportProcedureError = [](int32_t e) { gCalls.errors16 += e == 16; };
    s.setMissionStage = [](int32_t stage) { gCalls.stage = stage; };
    s.setViewMode = [](int32_t mode) { gCalls.view = mode; };
    gMakeDebris = CountingDebris;
    gObjectGrid = &grid_;
    heli_ = new Helicopter();
    gHelicopter = gHeli = heli_;
    heli_->Place(1, 1, kStartInFlight, 1000.0f, 1000.0f, 50.0f, 100.0f, kZeroVector, {0, 0, 0});
    heli_->Update(1.0 / 30.0);
    for (Sweep& s : gSweeps) s = Sweep{};
    for (int& c : gSweepCalls) c = 0;
    gHelicopterSweeps = {FakeScene, FakeTrees};
  }
  // Puts the global hooks back before the helicopter goes, since the fake sweeps read gHeli. The
  // grid belongs to the fixture and is emptied here, so no object of one test is counted in the
  // next.
  void TearDown() override {
    gHelicopterSweeps = DefaultHelicopterSweeps();
    delete heli_;
    gHelicopter = gHeli = nullptr;
    gMakeDebris = nullptr;
    gObjectGrid = nullptr;
    grid_.DeleteAllDynamic();
    gHelicopterServices = DefaultHelicopterServices();
    ClearResourceLists();
    ResetCollisionModels();
  }
  // Objects of a class among the grid's dynamic objects.
  template <class T>
  int Count() const {
    // The cast also accepts derived classes, so Count<WorldObject>() counts every dynamic object
    // in the grid.
    int n = 0;
    for (int ix = 0; ix < kGridCells; ++ix)
      for (int iz = 0; iz < kGridCells; ++iz)
        for (WorldObject* o = grid_.Cell(ix, iz).dynamicList; o; o = o->nextInCell)
          n += dynamic_cast<T*>(o) != nullptr;
    return n;
  }
  // Runs one impact on copies of the position and angles, so a corrected pose is not written back
  // through them and repeated calls can start from the same place. It returns 0 for no contact, 1
  // for the body and 2 for the rotor.
  int Respond(CollisionResult* result = nullptr) {
    Vec3 p = heli_->position;
    Angles a = heli_->angles;
    CollisionResult local;
    const Vec3 move = {0.0, 0.1, 0.0};
    return RespondToHelicopterImpact(&p, move, &a, {0, 0, 0}, result ? result : &local);
  }

  ScopedTempDir dir_;
  ScopedRenderer render_;
  ObjectGrid grid_;
  Helicopter* heli_ = nullptr;
};

TEST_F(HelicopterDamageTest, EarliestOfTheFourSweptTestsWins) {
  // The rows cover the choice step by step. With equal body fractions of 0.5 the trees win over
  // the scene. A rotor contact wins when it comes earlier, 0.3 against 0.5, and loses when it
  // comes later. In the last row the hull is destroyed, so the rotor's 0.1 is ignored and the
  // body's 0.5 stands.
  const struct {
    double bodyScene, bodyTrees, rotorScene, rotorTrees;
    bool hullIntact;
    int kind;
    int kept;  // which test's pose was kept, -1 none
  } cases[] = {
      {-1, -1, -1, -1, true, 0, -1},     {0.5, -1, -1, -1, true, 1, 0},
      {-1, 0.4, -1, -1, true, 1, 1},     {0.5, 0.6, -1, -1, true, 1, 0},
      {0.5, 0.5, -1, -1, true, 1, 1},    {0.5, -1, 0.3, -1, true, 2, 2},
      {0.3, -1, 0.5, -1, true, 1, 0},    {0.5, -1, -1, 0.5, true, 2, 3},
      {0.5, -1, 0.1, 0.2, true, 2, 2},   {0.5, -1, 0.1, -1, false, 1, 0},
  };
  for (const auto& c : cases) {
    gSweeps[0].fraction = c.bodyScene;
    gSweeps[1].fraction = c.bodyTrees;
    gSweeps[2].fraction = c.rotorScene;
    gSweeps[3].fraction = c.rotorTrees;
    heli_->hullState = c.hullIntact ? kPartIntact : kPartDestroyed;
    Transform M = kIdentityTransform;
    M.m[1][3] = 7.0;
    CollisionResult r;
    // An arbitrary mark: it must still be there when nothing was hit.
    r.fraction = 0.77;
    const int kind = heli_->CheckCollision(&M, {0, 1, 0}, {0, 0, 0}, &r);
    EXPECT_EQ(kind, c.kind);
    // Nothing hit: the pose and the result are left as they were.
    EXPECT_EQ(M.m[1][3], c.kept < 0 ? 7.0 : 7.0 + 100.0 * (c.kept + 1));
    if (c.kept < 0) EXPECT_EQ(r.fraction, 0.77);
  }
  heli_->hullState = kPartDestroyed;
  for (int& n : gSweepCalls) n = 0;
  Transform M = kIdentityTransform;
  CollisionResult r;
  heli_->CheckCollision(&M, {0, 1, 0}, {0, 0, 0}, &r);
  EXPECT_EQ(gSweepCalls[2] + gSweepCalls[3], 0) << "a lost hull's rotor is not tested";
}

TEST_F(HelicopterDamageTest, RotorStrikeLightsEightFiresAndLeavesThePartsToTheFlightModel) {
  for (int test : {2, 3}) {  // against the scene, against the trees
    // The fires of the first strike would otherwise be counted again with those of the second.
    grid_.DeleteAllDynamic();
    for (Sweep& s : gSweeps) s = Sweep{};
    gSweeps[test].fraction = 0.4;
    EXPECT_EQ(Respond(), 2);
    EXPECT_EQ(Count<BurningFire>(), 8);
    EXPECT_EQ(heli_->hullState, kPartIntact);
    EXPECT_EQ(heli_->wreckState, kPartIntact);
  }
}

TEST_F(HelicopterDamageTest, SoftAndHardTouchesCueButDoNotDamage) {
  // The pair is fraction, then travel: 0.1 is a soft touch, and the 1.0 further down is the
  // largest hard one.
  gSweeps[0] = {0.5, 0.1};
  EXPECT_EQ(Respond(), 1);
  EXPECT_EQ(gCalls.hullCollision, 1);
  EXPECT_EQ(gCalls.errors16, 0);
  // Moves the clock past the smoke's rate limit. Without it the second touch would come at the
  // same moment and its puff could be held back.
  gHelicopterState.lightClock += 1.0;
  gSweeps[0] = {0.5, 1.0};
  EXPECT_EQ(Respond(), 1);
  EXPECT_EQ(gCalls.hullDamaged, 1);
  EXPECT_EQ(gCalls.errors16, 1) << "a hard touch is a procedure error";
  EXPECT_EQ(Count<SpriteFader>(), 2) << "one smoke2 puff each";
  EXPECT_EQ(heli_->hullState, kPartIntact);
  EXPECT_EQ(heli_->wreckState, kPartIntact);
  for (const LandingGearUnit& u : heli_->gear) EXPECT_EQ(u.state, kPartIntact);
  EXPECT_EQ(gCalls.debris, 0);
}

TEST_F(HelicopterDamageTest, CrashWithAFixedSeedThrowsThePartsCounts) {
  // The effect counts below hold for this seed, so a change in how many random numbers are drawn,
  // or in what order, can change them.
  SRand(7);
  gSweeps[0] = {0.5, 2.0};
  EXPECT_EQ(Respond(), 1);
  EXPECT_EQ(gCalls.destroyed, 1);
  EXPECT_EQ(gCalls.marked, 1);
  EXPECT_EQ(gCalls.stage, 6) << "the mission fails";
  EXPECT_EQ(gCalls.view, 8) << "the view goes to Orbit";
  EXPECT_EQ(gCalls.deleted, 1);
  // One note for each of the three gear units.
  EXPECT_EQ(gCalls.noted, 3);
  EXPECT_EQ(heli_->hullState, kPartDestroyed);
  EXPECT_EQ(heli_->wreckState, kPartDestroyed);
  for (const LandingGearUnit& u : heli_->gear) EXPECT_EQ(u.state, kPartDestroyed);
  // Five rotor pieces, a strut and a wheel per gear unit, nine break-up parts.
  EXPECT_EQ(gCalls.debris, 5 + 6 + 9);
  EXPECT_EQ(Count<SpriteFader>(), 25 + 1);
  EXPECT_EQ(Count<SmokePuff>(), 100 + 6 + 15);
  EXPECT_EQ(Count<BurningFire>(), 6 + 7);
  // A wreck neither updates nor explodes again.
  heli_->ExplodePart(kPartHull);
  EXPECT_EQ(gCalls.debris, 20);
  EXPECT_EQ(Count<SmokePuff>(), 121);
  const Vec3 pose = heli_->position;
  heli_->Update(1.0 / 30.0);
  EXPECT_EQ(heli_->position.y, pose.y);
}

TEST_F(HelicopterDamageTest, AGearUnitExplodesOnceAndCountsOnce) {
  // A collapsed leg first (the flight model's damage and explosion), then
  // a crash: that unit throws no second strut and wheel.
  gFlightWorld.damagePart(kPartGearUnit2);
  // Damage comes first and the explosion second, as two separate calls. Together they throw this
  // unit's strut and wheel.
  gFlightWorld.explodePart(kPartGearUnit2, nullptr, nullptr);
  EXPECT_EQ(gCalls.debris, 2);
  EXPECT_EQ(gCalls.noted, 1);
  EXPECT_EQ(heli_->gear[2].state, kPartDestroyed);
  gSweeps[0] = {0.5, 2.0};
  Respond();
  // Two pieces came from the collapsed leg; the crash adds five rotor pieces, four from the two
  // remaining gear units and nine break-up parts. The total is 20, the same as for a crash with
  // the gear whole.
  EXPECT_EQ(gCalls.debris, 2 + 5 + 4 + 9);
  EXPECT_EQ(gCalls.noted, 3);
}

TEST_F(HelicopterDamageTest, PartsWithoutMeshOrModelThrowNoDebris) {
  CollisionModel* strut = heli_->gear[0].strutModel;
  // Taken away for the one explosion and put back afterwards, so the helicopter is complete again
  // when TearDown deletes it.
  heli_->gear[0].strutModel = nullptr;
  heli_->ExplodePart(kPartGearUnit0);
  EXPECT_EQ(gCalls.debris, 1) << "only the wheel";
  heli_->gear[0].strutModel = strut;
}

TEST_F(HelicopterDamageTest, CrashesOffNeverDamage) {
  // The second argument is the crash setting: SetUp places the helicopter with 1, this test with
  // 0.
  heli_->Place(1, 0, kStartInFlight, 1000.0f, 1000.0f, 50.0f, 100.0f, kZeroVector, {0, 0, 0});
  heli_->Update(1.0 / 30.0);
  // A soft, a hard and a crash travel. The contact is still reported as 1, so the caller learns of
  // it even though nothing is damaged.
  for (double travel : {0.1, 0.5, 5.0}) {
    gSweeps[0] = {0.5, travel};
    EXPECT_EQ(Respond(), 1);
  }
  gSweeps[0] = Sweep{};
  gSweeps[2] = {0.2, 0.0};
  EXPECT_EQ(Respond(), 2);
  EXPECT_EQ(heli_->hullState, kPartIntact);
  EXPECT_EQ(heli_->wreckState, kPartIntact);
  EXPECT_EQ(gCalls.debris + gCalls.hullCollision + gCalls.hullDamaged + gCalls.errors16, 0);
  // Counting the base class rules out smoke and fire as well as debris.
  EXPECT_EQ(Count<WorldObject>(), 0);
}

TEST_F(HelicopterDamageTest, ALastingScrapeSmokesAtMostEveryFifthOfASecond) {
  gSweeps[0] = {0.5, 0.4};
  // Thirty steps of 1/30 s make one second. The first touch smokes at once and a fifth of a second
  // is six steps, which leaves room for five puffs. The damage call is not limited and comes on
  // all 30 touches.
  for (int i = 0; i < 30; ++i) {
    Respond();
    gHelicopterState.lightClock += 1.0 / 30.0;
  }
  EXPECT_EQ(gCalls.hullDamaged, 30);
  EXPECT_EQ(Count<SpriteFader>(), 5);
}

// Globals, because the replacement sound functions are lambdas without captures.
int gGroundPlays = 0;
bool gGroundAlive = true;

TEST_F(HelicopterDamageTest, ALastingScrapeRestartsItsSoundOnlyWhenItEnded) {
  gHelicopterSound.play = [](const char* name, double, double, const Vec3*, const Vec3*) {
    if (std::string(name) == "col_ground") ++gGroundPlays;
    return VoiceHandle{7};
  };
  gHelicopterSound.alive = [](VoiceHandle) { return gGroundAlive; };
  gGroundPlays = 0;
  gGroundAlive = true;
  gSweeps[0] = {0.5, 0.5};
  // The clock stands still here: what holds the sound back is the voice that is still alive, not
  // the time since the last touch.
  for (int i = 0; i < 10; ++i) Respond();
  EXPECT_EQ(gGroundPlays, 1);
  gGroundAlive = false;
  Respond();
  EXPECT_EQ(gGroundPlays, 2);
  // TearDown does not restore the sound functions, so the test must do it itself.
  gHelicopterSound = DefaultHelicopterSound();
}

TEST_F(HelicopterDamageTest, AMissingCollisionModelNeverTouches) {
  CollisionModel* models[2] = {heli_->bodyCollision->model, heli_->rotorCollision->model};
  heli_->bodyCollision->model = nullptr;
  heli_->rotorCollision->model = nullptr;
  // Every sweep would report a crash if it were called, so a result of 0 shows that the missing
  // models stopped the test before any sweep ran.
  gSweeps[0] = gSweeps[1] = gSweeps[2] = gSweeps[3] = {0.5, 2.0};
  EXPECT_EQ(Respond(), 0);
  for (int n : gSweepCalls) EXPECT_EQ(n, 0);
  Respond();
  const std::string log = ReadTestFile("test.log");
  const std::string line = "helicopter collision model missing";
  ASSERT_NE(log.find(line), std::string::npos);
  // Searches from one character past the first match, so a second line from the second Respond
  // would be found.
  EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << "logged once";
  heli_->bodyCollision->model = models[0];
  heli_->rotorCollision->model = models[1];
}

}  // namespace
