// The rescue swimmer and the direct hoister in a flat test area that is all
// sea at y = 0 (no tiles), under a real helicopter's hoist cable bound to
// the mission's places as the flight binds it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/language/LanguageIds.h"
#include "heli/flight/FlightModel.h"
#include "heli/flight/FlightWorld.h"
#include "heli/helicopter/Helicopter.h"
#include "heli/helicopter/HelicopterServices.h"
#include "heli/helicopter/HelicopterSound.h"
#include "heli/hoist/Hoist.h"
#include "heli/hoist/HoistCable.h"
#include "mission/crew/CrewPerson.h"
#include "mission/people/Downwash.h"
#include "mission/sim/SimCable.h"
#include "tests/CrewSpeechRecorder.h"
#include "tests/MissionTestSupport.h"
#include "tests/TestSupport.h"

namespace {
using S = SpeechId;
constexpr double kDt = 1.0 / 30.0;

// A box whose top lies at y = -2 over |x - 30|, |z| < 3, for falls.
bool gBox = false;
int BoxQuery(const Vec3* a, const Vec3* b, CollisionResult* out) {
  const double top = -2.0;
  const double y0 = std::fmin(a->y, b->y), y1 = std::fmax(a->y, b->y);
  if (!gBox || !(y0 < top && y1 >= top)) return 0;
  if (std::fabs(a->x - 30.0) > 3.0 || std::fabs(a->z) > 3.0) return 0;
  out->fraction = 0.5;
  out->kind = kContactObject;
  out->contactPoint = {a->x, top, a->z};
  return 1;
}

double Flat(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

class RescueCrewTest : public MissionFixture {
 protected:
  void SetUp() override {
    OpenLog("test.log", "start");
    MissionFixture::SetUp();
    gBox = false;
    gProcedureErrors.Reset();
    gFlightWorld = DefaultFlightWorld();
    gFlightWorld.querySegment = BoxQuery;
    gHelicopterSound = DefaultHelicopterSound();
    gHelicopterSound.play = [](const char*, double, double, const Vec3*, const Vec3*) {
      return kNoVoice;
    };
    gHelicopterSound.update = [](VoiceHandle, double, double, const Vec3*, const Vec3*) {};
    gHelicopterSound.stop = [](VoiceHandle) {};
    gHelicopterSound.say = [](SpeechId id) { gCrewRecorder->Add(id); };
    gHelicopterServices = DefaultHelicopterServices();
    gCrewInputs.setStage = [](int32_t stage) { gMission.SetStage(stage); };
    heli_ = new Helicopter();
    heli_->position = {0.0, -12.0, 0.0};
    heli_->angles = {0, 0, 0};
    heli_->doorOpening = 1.0;
    heli_->UpdateMatrix();
    FlightModelState& f = gFlightModel;
    f.dt = kDt;
    f.velocity = kZeroVector;
    f.wind = kZeroVector;
    f.inducedVelocity = 0.0;
    cable = heli_->hoist->cable;
    BindHoistCable();  // after the helicopter: the real cable behind the mission
    gMission.stage = 1;
  }
  void TearDown() override {
    delete heli_;
    gHelicopterServices = DefaultHelicopterServices();
    gHelicopterSound = DefaultHelicopterSound();
    gFlightWorld = DefaultFlightWorld();
    MissionFixture::TearDown();
  }

  // A survivor waiting in the sea for the given helper, with its place.
  Victim* Survivor(const Vec3& at, int32_t helper = kHelperRescueSwimmer) {
    Victim* v = NewVictim(at);
    v->helperNeeded = helper;
    v->SetState(helper == kHelperRescueSwimmer ? Swimming : Standing);
    v->followGround = 1;
    v->target = at;
    gMission.AddVictim(v, kFieldPlace);
    return v;
  }
  template <typename T>
  T* Crew(const Vec3& at, int32_t state) {
    T* c = new T();
    owned.push_back(c);
    c->SetPosition(at);
    c->target = at;
    c->UpdateMatrix();
    c->SetState(state);
    c->followGround = state == Swimming ? 1 : 0;
    c->role = kRoleSentOut;
    gMission.AddHelper(c, kFieldPlace);
    return c;
  }
  // Lets the cable out to about `metres` and leaves it there.
  void PayOut(double metres) {
    cable->SetAutoLength(1, metres);
    for (int i = 0; i < 900 && std::fabs(cable->length - metres) > 0.1; ++i) Step();
    cable->SetAutoLength(0, 0.2);
    cable->winchSpeed = 0.0;
  }
  // One step in the flight's order: the helicopter's hoist, then the people.
  void Step() {
    heli_->hoist->Update(kDt);
    for (WorldObject* o : owned) o->Update(kDt);
    crew.rec.Tick();
  }
  template <typename F>
  int StepUntil(F done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return i;
      Step();
    }
    return done() ? limit : -1;
  }
  // Ends a case: everyone of it leaves the scene and the cable is bare.
  void ClearScene() {
    for (WorldObject* o : owned) {
      if (CrewPerson* c = dynamic_cast<CrewPerson*>(o)) {
        c->role = kRoleNone;
        c->partner = nullptr;
        c->health.health = 100.0;  // a dead one would fail the next case's mission
        c->SetState(Standing);
      }
      o->SetPosition({5000.0, 0.0, 5000.0});
      if (Person* p = dynamic_cast<Person*>(o)) p->target = o->position;
    }
    gMission.Reset();
    gMission.stage = 1;
    cable->AttachLoad(nullptr, kLoadNone, 0, 0.0);
    cable->SetDevice(kDeviceHookOnly);
    gProcedureErrors.Reset();
    CrewVoice::Reset();
    crew.rec.heard.clear();
  }
  bool Recorded(int32_t kind) const { return gProcedureErrors.table[kind].reported != 0; }

  CrewHarness crew;
  Helicopter* heli_ = nullptr;
  HoistCable* cable = nullptr;
};

TEST_F(RescueCrewTest, ADropTooCloseToASurvivorRecordsErrorFour) {
  struct Case {
    double apart;
    bool error;
  };
  for (const Case c : {Case{5.0, false}, Case{2.0, true}}) {
    SCOPED_TRACE(c.apart);
    ClearScene();
    Survivor({40.0 + c.apart, 0.0, 0.0});
    RescueSwimmer* s = Crew<RescueSwimmer>({40.0, -6.0, 0.0}, InAir);
    s->followGround = 0;
    ASSERT_GE(StepUntil([&] { return s->state != InAir; }, 90), 0);
    EXPECT_EQ(s->state, Swimming);
    EXPECT_EQ(s->followGround, 1);
    EXPECT_EQ(Recorded(kErrorSwimmerTooClose), c.error);
    EXPECT_GT(s->health.health, 0.0);
    EXPECT_EQ(crew.rec.Count(S::SwimmerInTheWater), 1);
  }
}

TEST_F(RescueCrewTest, ASwimmerWhoFallsOntoAnObjectDiesAndTheMissionFails) {
  struct Case {
    const char* name;
    bool box;
    double fromY;  // where the fall starts, above the box's x range
    bool dies;
  };
  // The last: jumped from 1 m, below the box's top; the step from his seat
  // 8 m up to the door is no fall of his.
  for (const Case c : {Case{"open water", false, -8.0, false}, Case{"onto the box", true, -8.0, true},
                       Case{"beside the box's top", true, -1.0, false}}) {
    SCOPED_TRACE(c.name);
    ClearScene();
    gBox = c.box;
    RescueSwimmer* s = Crew<RescueSwimmer>({30.0, c.fromY, 0.0}, InAir);
    s->followGround = 0;
    s->previousPosition = {30.0, -8.0, 0.0};  // the seat of the last step
    ASSERT_GE(StepUntil([&] { return s->state != InAir; }, 90), 0);
    Step();
    EXPECT_EQ(s->health.health > 0.0, !c.dies);
    EXPECT_EQ(gMission.stage == kStageFailed, c.dies);
    EXPECT_EQ(crew.rec.Count(S::RescueDiverDead), c.dies ? 1 : 0);
  }
}

// A litter survivor while the basket comes down: the wrong device is
// recorded once and the litter asked for again and again.
TEST_F(RescueCrewTest, ALitterSurvivorUnderTheBasketKeepsAskingForTheLitter) {
  PayOut(14.0);
  const Vec3 hook = gHookPoint;
  ASSERT_GT(hook.y, -0.5) << "the hook lies in the water";
  Victim* v = Survivor({hook.x + 8.0, 0.0, hook.z});
  v->health.litter = 1;
  RescueSwimmer* s = Crew<RescueSwimmer>({hook.x + 12.0, 0.0, hook.z}, Swimming);
  ASSERT_EQ(cable->SetDevice(kDeviceBasket), 1);
  ASSERT_GE(StepUntil([&] { return Flat(s->position, gHookPoint) < 0.9; }, 30 * 60), 0);
  EXPECT_EQ(s->partner, v);
  for (int i = 0; i < 30 * 20; ++i) Step();
  EXPECT_TRUE(Recorded(kErrorWrongRescueDeviceLowered));
  EXPECT_EQ(gProcedureErrors.ReportedCount(), 1);
  EXPECT_EQ(RescueSwimmer::requestedDevice, kDeviceLitter);
  EXPECT_GE(crew.rec.Count(S::DeployLitter), 3) << "asked every 6 s";
  EXPECT_EQ(crew.rec.Count(S::DeployBasket), 0);
  EXPECT_EQ(cable->load, nullptr) << "never hooked onto the basket";
}

// A sling survivor goes up alone when a second survivor waits within 3 m,
// and with the swimmer at 200 kg when none does.
TEST_F(RescueCrewTest, ASlingSurvivorGoesUpAloneOnlyBesideASecondSurvivor) {
  for (const bool second : {true, false}) {
    SCOPED_TRACE(second);
    ClearScene();
    PayOut(14.0);
    const Vec3 hook = gHookPoint;
    Victim* v = Survivor({hook.x + 6.0, 0.0, hook.z});
    if (second) Survivor({hook.x + 1.5, 0.0, hook.z + 1.0});
    RescueSwimmer* s = Crew<RescueSwimmer>({hook.x + 9.0, 0.0, hook.z}, Swimming);
    ASSERT_EQ(cable->SetDevice(kDeviceSling), 1);
    ASSERT_GE(StepUntil([&] { return cable->load != nullptr; }, 30 * 60), 0);
    EXPECT_EQ(crew.rec.Count(S::ReadyToBeHoisted), 1);
    if (second) {
      EXPECT_EQ(cable->load, v);
      EXPECT_EQ(cable->loadKind, kLoadVictim);
      EXPECT_DOUBLE_EQ(cable->loadMass, 100.0);
      EXPECT_EQ(s->partner, nullptr);
      EXPECT_EQ(s->role, kRoleSentOut) << "goes for the next";
    } else {
      EXPECT_EQ(cable->load, s);
      EXPECT_EQ(cable->loadKind, kLoadSwimmer);
      EXPECT_DOUBLE_EQ(cable->loadMass, 200.0);
      EXPECT_EQ(s->partner, v);
      EXPECT_EQ(s->followGround, 0);
      // Wound in: the survivor comes in first, then the swimmer.
      cable->SetAutoLength(1, 0.2);
      ASSERT_GE(StepUntil([&] { return cable->load == nullptr; }, 30 * 60), 0);
      EXPECT_EQ(gMission.places[kHeliPlace].victimCount, 1);
      EXPECT_EQ(gMission.places[kHeliPlace].helperCount, 1);
      EXPECT_EQ(s->role, kRoleInHeli);
      EXPECT_EQ(s->partner, nullptr);
      EXPECT_LT(s->position.y, -5.0) << "rode up instead of floating";
    }
  }
}

TEST_F(RescueCrewTest, TheDirectHoisterWalksOnTheCableAndBothAreHoistedIn) {
  heli_->position = {0.0, -8.0, 0.0};
  heli_->UpdateMatrix();
  PayOut(10.0);
  const Vec3 hook = gHookPoint;
  Victim* v = Survivor({hook.x + 4.0, 0.0, hook.z + 1.0}, kHelperDirectHoister);
  DirectHoister* h = Crew<DirectHoister>(hook, OnRope);
  cable->SetDevice(kDeviceSling);
  cable->AttachLoad(h, kLoadSlingPerson, 2, 100.0);
  const Vec3 start = hook;
  ASSERT_GE(StepUntil([&] { return h->partner != nullptr; }, 30 * 30), 0)
      << "never reached the survivor";
  EXPECT_GT(Flat(h->position, start), 2.5) << "walked on the cable";
  EXPECT_LT(Flat(gHookPoint, h->position), 0.5) << "the hook went with him";
  EXPECT_EQ(h->role, kRoleBringingBack);
  EXPECT_EQ(crew.rec.Count(S::ReadyToBeHoisted), 1);
  EXPECT_EQ(v->taken, 1);
  cable->SetAutoLength(1, 0.2);
  ASSERT_GE(StepUntil([&] { return cable->load == nullptr; }, 30 * 60), 0);
  EXPECT_EQ(gMission.places[kHeliPlace].victimCount, 1);
  EXPECT_EQ(gMission.places[kFieldPlace].victimCount, 0);
  EXPECT_EQ(gMission.places[kHeliPlace].helperCount, 1);
  EXPECT_EQ(h->role, kRoleInHeli);
  EXPECT_EQ(crew.rec.Count(S::SurvivorInCabin), 1);
  EXPECT_EQ(crew.rec.Count(S::SwimmerInTheCabin), 1);
}

// With a second survivor still waiting for him, the hoister hands the first
// in and stays on the hook to be let down again.
TEST_F(RescueCrewTest, TheDirectHoisterStaysOnTheHookWhileASurvivorWaits) {
  heli_->position = {0.0, -8.0, 0.0};
  heli_->UpdateMatrix();
  PayOut(10.0);
  const Vec3 hook = gHookPoint;
  Survivor({hook.x + 3.0, 0.0, hook.z}, kHelperDirectHoister);
  Survivor({hook.x - 40.0, 0.0, hook.z}, kHelperDirectHoister);
  DirectHoister* h = Crew<DirectHoister>(hook, OnRope);
  cable->SetDevice(kDeviceSling);
  cable->AttachLoad(h, kLoadSlingPerson, 2, 100.0);
  ASSERT_GE(StepUntil([&] { return h->partner != nullptr; }, 30 * 30), 0);
  cable->SetAutoLength(1, 0.2);
  ASSERT_GE(StepUntil([&] { return h->partner == nullptr; }, 30 * 60), 0);
  for (int i = 0; i < 10; ++i) Step();
  EXPECT_EQ(gMission.places[kHeliPlace].victimCount, 1);
  EXPECT_EQ(cable->load, h);
  EXPECT_EQ(gMission.places[kFieldPlace].helperCount, 1);
}

TEST_F(RescueCrewTest, RecallFreesTheSurvivorAndSendingOutNeedsNoPartner) {
  Victim* v = Survivor({5.0, 0.0, 0.0});
  RescueSwimmer* s = Crew<RescueSwimmer>({4.0, 0.0, 0.0}, Swimming);
  DirectHoister* h = Crew<DirectHoister>({4.0, 0.0, 3.0}, Standing);
  for (CrewPerson* c : {static_cast<CrewPerson*>(s), static_cast<CrewPerson*>(h)}) {
    v->taken = 1;
    c->partner = v;
    c->Recall();
    EXPECT_EQ(c->partner, nullptr);
    EXPECT_EQ(v->taken, 0);
    EXPECT_EQ(c->role, kRoleBringingBack);
    c->SendToMission();
    EXPECT_EQ(c->role, kRoleSentOut);
    c->role = kRoleBringingBack;
    c->partner = v;
    c->SendToMission();
    EXPECT_EQ(c->role, kRoleBringingBack) << "still holding a survivor";
    c->partner = nullptr;
  }
  // The cabin reaches them through the helicopter's services.
  gHelicopterServices.recallCrew(s);
  EXPECT_EQ(s->role, kRoleBringingBack);
  gHelicopterServices.sendCrewToMission(s);
  EXPECT_EQ(s->role, kRoleSentOut);
  gHelicopterServices.setInWater(s, 0);
  EXPECT_EQ(s->followGround, 0);
  EXPECT_EQ(record.Console(TXT_DiverRecalled), 3);
  EXPECT_EQ(record.Console(TXT_DiverAtMission), 5);
  EXPECT_EQ(RescueSwimmer::requestedDevice, kDeviceSling);
  EXPECT_EQ(crew.rec.Count(S::SwimmerRequestPickup), 2);
}

TEST_F(RescueCrewTest, TheSwimmersDownwashExposureGrowsAtHalfASurvivorsRate) {
  gPeopleHelicopter = heli_;
  // Side by side 10 m from the helicopter, neither with anywhere to go.
  Victim* v = Survivor({10.0, 0.0, 0.5}, kHelperStretcherTeam);
  v->SetState(Swimming);
  RescueSwimmer* s = Crew<RescueSwimmer>({10.0, 0.0, -0.5}, Swimming);
  s->role = kRoleNone;
  for (int i = 0; i < 30 * 5; ++i) Step();
  gPeopleHelicopter = nullptr;
  ASSERT_GT(v->health.downwashExposure, 0.0);
  EXPECT_NEAR(s->health.downwashExposure / v->health.downwashExposure, 0.5, 1e-6);
  EXPECT_DOUBLE_EQ(gDownwashRate, 1.0) << "put back after the swimmer's move";
}

// The swimmer's shared request and timers are what an earlier mission left;
// a new start must hear the pick-up request as the first mission did.
TEST_F(RescueCrewTest, ANewMissionStartGivesTheSwimmerTheFirstMissionsTiming) {
  PayOut(14.0);
  const Vec3 hook = gHookPoint;
  auto run = [&] {
    crew.rec.heard.clear();
    RescueSwimmer* s = Crew<RescueSwimmer>({hook.x + 15.0, 0.0, hook.z}, Swimming);
    const int n = StepUntil([&] { return crew.rec.Count(S::DeploySling) > 0; }, 30 * 30);
    // At the bare hook a while, as a mission that ends there would.
    EXPECT_GE(StepUntil([&] { return Flat(s->position, gHookPoint) < 0.9; }, 30 * 60), 0);
    for (int i = 0; i < 30 * 4; ++i) Step();
    // Gone with its mission: each swimmer's step adds to the shared timer.
    gMission.RemoveHelper(s, kFieldPlace);
    owned.pop_back();
    delete s;
    return std::make_pair(n, crew.rec.heard);
  };
  const auto first = run();
  ASSERT_GT(first.first, 0);
  EXPECT_NE(RescueSwimmer::cueTimer, 6.0);
  EXPECT_NE(RescueSwimmer::hookTimer, 0.0);
  CrewVoice::Reset();  // the mission start
  EXPECT_EQ(RescueSwimmer::requestedDevice, 0);
  EXPECT_DOUBLE_EQ(RescueSwimmer::cueTimer, 6.0);
  EXPECT_DOUBLE_EQ(RescueSwimmer::hookTimer, 0.0);
  const auto second = run();
  EXPECT_EQ(second.first, first.first);
  EXPECT_EQ(second.second, first.second);
}
}  // namespace
