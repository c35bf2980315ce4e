// The helicopter object: landing detection and the touchdown call-out, the
// door and its commands, gear placement and IsGearUp, the rotor blur, the
// drawing's rotor, crew and light records, missing meshes, the area transit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/frame/HandOverData.h"
#include "engine/frame/Recorders.h"
#include "heli/flight/FlightWorld.h"
#include "heli/helicopter/Helicopter.h"
#include "heli/helicopter/HelicopterResources.h"
#include "heli/helicopter/HelicopterServices.h"
#include "tests/TestSupport.h"

namespace {

// What the service stubs count, and in the last four fields what they answer. It is global because
// the stubs are lambdas without captures.
struct Calls {
  int touchdowns = 0;
  int liftOffChecks = 0;
  int doorOpen = 0, doorClosed = 0, takingLoad = 0;
  std::vector<std::string> console;
  int32_t stage = 0;
  int32_t view = 1;
  int32_t night = 0;
  int32_t paused = 0;
};
Calls gCalls;
// World y grows downwards: -20 is ground 20 m above the sea, and a height is subtracted from it.
double gGround = 0.0;  // world y of the flat ground

double FlatGround(double, double) { return gGround; }
// Up is negative y, so the normal of level ground is (0, -1, 0).
void UpNormal(double, double, Vec3* n) { *n = {0.0, -1.0, 0.0}; }

class HelicopterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenLog("test.log", "start");
    gCalls = Calls{};
    gGround = 0.0;
    gFlightWorld = DefaultFlightWorld();
    gFlightWorld.terrainHeight = FlatGround;
    gFlightWorld.terrainNormal = UpNormal;
    HelicopterServices& s = gHelicopterServices;
    s = DefaultHelicopterServices();
    s.missionStage = [] { return gCalls.stage; };
    s.viewMode = [] { return gCalls.view; };
    s.nightLights = [] { return gCalls.night; };
    s.pausedOrConfirming = [] { return gCalls.paused; };
    s.sayTouchdown = [] { ++gCalls.touchdowns; };
    s.checkLiftOff = [] { ++gCalls.liftOffChecks; };
    s.sayDoorOpen = [] { ++gCalls.doorOpen; };
    s.sayDoorClosed = [] { ++gCalls.doorClosed; };
    s.sayTakingTheLoad = [] { ++gCalls.takingLoad; };
    s.consoleMessage = [](const char* key) { gCalls.console.push_back(key); };
    heli = new Helicopter();
    // gFlightModel is global and outlives each helicopter, so a deck flag left at 1 would let the
    // next test land on an object that is not there.
    gFlightModel.onObject = 0;  // frozen below: no earlier test's deck
  }
  void TearDown() override {
    delete heli;
    gHelicopterServices = DefaultHelicopterServices();
    gFlightWorld = DefaultFlightWorld();
  }
  static std::string LogText() { return ReadTestFile("test.log"); }

  // The flight model frozen (mission stage 5) with this output: the gear
  // down and unloaded, the origin `height` metres above the ground.
  void Freeze(double height, double speed = 0.0, double compression = 0.0) {
    gCalls.stage = 5;
    FlightModelOutput& o = heli->lastOutput;
    o = FlightModelOutput{};
    for (FlightGearOutput& leg : o.legs) leg = {1.0, compression, 0.0, 0.0};
    // The helicopter's own y is the flight model's plus 0.45. With the ground at 0 and a height of
    // 2.0 the output holds -2.45 and the helicopter ends up at -2.0.
    o.position = {100.0, gGround - height - 0.45, 200.0};
    o.velocity = {0.0, 0.0, speed};
  }
  // Steps until the landed state changes or the limit; the step count.
  int StepsUntilLanded(int limit) {
    for (int i = 1; i <= limit; ++i) {
      heli->Update(1.0 / 30.0);
      if (heli->landedState != kAirborne) return i;
    }
    return -1;
  }

  ScopedTempDir dir;
  Helicopter* heli = nullptr;
};

TEST_F(HelicopterTest, LandedAfterMoreThanTwoSecondsNearTheGround) {
  // The refused cases sit right at the limits: 2.5 m does not land though 2.0 m does, and a speed
  // of 2.0 does not though 1.9 does.
  const struct {
    double height, speed;
    bool lands;
  } cases[] = {
      {2.0, 0.0, true}, {0.5, 1.9, true}, {2.5, 0.0, false}, {3.0, 0.0, false}, {2.0, 2.0, false},
  };
  for (const auto& c : cases) {
    gCalls.touchdowns = 0;
    Freeze(c.height, c.speed);
    // Airborne first, so the landing timer starts from 0.
    heli->lastOutput.legs[0].extension = 0.5;
    heli->Update(1.0 / 30.0);
    heli->lastOutput.legs[0].extension = 1.0;
    const int steps = StepsUntilLanded(120);
    if (c.lands) {
      // The timer exceeds 2.0 s in the 61st step (60 x 1/30 is not above 2).
      EXPECT_GE(steps, 60) << c.height;
      // Two counts are accepted because adding 1/30 sixty times in floating point need not give
      // exactly 2.0.
      EXPECT_LE(steps, 61) << c.height;
      EXPECT_EQ(heli->landedState, kLandedOnGround);
      EXPECT_EQ(gCalls.touchdowns, 1);
    } else {
      EXPECT_EQ(steps, -1) << c.height << " " << c.speed;
      EXPECT_EQ(gCalls.touchdowns, 0);
    }
  }
}

TEST_F(HelicopterTest, TouchdownOnAnObjectOnceUntilOffTheGear) {
  Freeze(5.0, 0.0, 0.05);  // resting on loaded legs, far above the terrain: a deck
  // At 5 m the height alone would rule a landing out, so this one can come only from the loaded
  // legs together with the deck flag.
  gFlightModel.onObject = 1;
  ASSERT_GT(StepsUntilLanded(90), 0);
  EXPECT_EQ(heli->landedState, kLandedOnObject);
  // Two more seconds at rest, long enough for the landing timer to run its length again if the
  // announcement were not held back by its flag.
  for (int i = 0; i < 60; ++i) heli->Update(1.0 / 30.0);
  EXPECT_EQ(gCalls.touchdowns, 1) << "once per landing";
  // Off the gear for one step, then down again: announced again.
  for (FlightGearOutput& leg : heli->lastOutput.legs) leg.compression = 0.0;
  heli->Update(1.0 / 30.0);
  EXPECT_EQ(heli->landedState, kAirborne);
  EXPECT_GE(gCalls.liftOffChecks, 1);
  for (FlightGearOutput& leg : heli->lastOutput.legs) leg.compression = 0.05;
  ASSERT_GT(StepsUntilLanded(90), 0);
  EXPECT_EQ(gCalls.touchdowns, 2);
  gFlightModel.onObject = 0;
}

TEST_F(HelicopterTest, PlaceInTheAirAnnouncesTheFirstLanding) {
  heli->Place(1, 0, kStartInFlight, 100.0f, 200.0f, 50.0f, 100.0f, kZeroVector, {0, 0, 0});
  // A start in flight begins with the announcement marked as made and the timer already past the 2
  // s limit. The first airborne update clears both, and from then on a landing is announced
  // normally.
  EXPECT_EQ(gHelicopterState.touchdownAnnounced, 1);
  EXPECT_EQ(gHelicopterState.landingTimer, 3.0);
  EXPECT_EQ(heli->IsGearUp(), 1);
  heli->Update(1.0 / 30.0);
  EXPECT_EQ(gHelicopterState.touchdownAnnounced, 0);
  EXPECT_EQ(gHelicopterState.landingTimer, 0.0);
  // On the ground the flag and timer start at 0 and the gear is down.
  heli->Place(1, 0, kStartOnGround, 100.0f, 200.0f, 0.0f, 100.0f, kZeroVector, {0, 0, 0});
  EXPECT_EQ(gHelicopterState.touchdownAnnounced, 0);
  // The flight model's origin stands 2.5 m above the ground, and the helicopter's own y is 0.45
  // more, that is lower: -2.05 over ground at 0.
  EXPECT_EQ(heli->position.y, gGround - 2.5 + 0.45);
  heli->Update(1.0 / 30.0);
  EXPECT_EQ(heli->IsGearUp(), 0);
}

// A placement starts a new flight: the last flight's landing does not
// linger until the first update (the mission's update runs before it).
TEST_F(HelicopterTest, PlaceForgetsTheLastLanding) {
  // Both kinds of start are tried on the same helicopter, so each round has to make a real landing
  // first for Place to forget.
  for (int32_t kind : {kStartInFlight, kStartOnGround}) {
    Freeze(2.0);
    heli->lastOutput.legs[0].extension = 0.5;
    heli->Update(1.0 / 30.0);
    heli->lastOutput.legs[0].extension = 1.0;
    ASSERT_GT(StepsUntilLanded(120), 0);
    // Ends the freeze from Freeze, so the placement is made as in a running mission.
    gCalls.stage = 0;
    heli->Place(1, 0, kind, 300.0f, 200.0f, 40.0f, 100.0f, kZeroVector, {0, 0, 0});
    // Read before any Update, since an update would recompute the landed state and hide a stale
    // one.
    EXPECT_EQ(heli->landedState, kAirborne) << "start kind " << kind;
  }
}

TEST_F(HelicopterTest, OnTheGroundStartLandsAndAnnouncesIt) {
  gGround = -20.0;  // inland: the wheels stand 1.5 m proud of the terrain
  // The stage is 0 here, so the flight model really runs and the helicopter has to settle on its
  // gear by itself.
  heli->Place(1, 0, kStartOnGround, 100.0f, 200.0f, 0.0f, 100.0f, kZeroVector, {0, 0, 0});
  int landedAt = -1;
  for (int i = 1; i <= 120 && landedAt < 0; ++i) {
    heli->Update(1.0 / 30.0);
    // Checked on each step so that a simulation that diverges is reported at the step where it
    // happens and not as a missing landing.
    for (double v : {heli->position.x, heli->position.y, heli->position.z})
      ASSERT_TRUE(std::isfinite(v)) << "step " << i;
    if (heli->landedState == kLandedOnGround) landedAt = i;
  }
  EXPECT_GE(landedAt, 60) << "after more than 2 s of rest";
  EXPECT_EQ(gCalls.touchdowns, 1);
}

TEST_F(HelicopterTest, DoorStrokeTakesHalfASecondAndReverses) {
  Freeze(2.0);
  Message toggle{kToggleDoor, 0, nullptr};
  heli->HandleMessage(&toggle);
  // The command, the spoken line and the console text come with the message itself, before the
  // door has moved.
  EXPECT_EQ(heli->doorCommand, 1);
  EXPECT_EQ(gCalls.doorOpen, 1);
  ASSERT_EQ(gCalls.console.back(), "OpeningHoistDoor");
  int steps = 0;
  // The limit of 100 keeps a door that does not move from hanging the test; the step count below
  // then fails.
  while (heli->doorOpening < 1.0 && steps < 100) {
    heli->Update(1.0 / 30.0);
    ++steps;
  }
  EXPECT_EQ(steps, 15) << "a full stroke in 0.5 s";
  // Half closed: the hoist and the winch are refused.
  heli->HandleMessage(&toggle);
  EXPECT_EQ(gCalls.console.back(), "ClosingHoistDoor");
  EXPECT_EQ(gCalls.doorClosed, 1);
  // Each step moves the door by 2/30, so seven steps leave it at 1 - 14/30, about 0.53.
  for (int i = 0; i < 7; ++i) heli->Update(1.0 / 30.0);
  EXPECT_GT(heli->doorOpening, 0.0);
  EXPECT_LT(heli->doorOpening, 1.0);
  Message rotate{kRotateHoist, 0, nullptr};
  heli->HandleMessage(&rotate);
  EXPECT_EQ(gCalls.console.back(), "DoorIsNotOpen");
  Message winch{kWinch, 1, nullptr};
  // Kept because a refused winch must add nothing; comparing only the last text would miss a
  // second "DoorIsNotOpen".
  const size_t messages = gCalls.console.size();
  heli->HandleMessage(&winch);
  EXPECT_EQ(gCalls.takingLoad, 0);
  EXPECT_EQ(gCalls.console.size(), messages) << "the winch is refused in silence";
  // Reversed mid-stroke it opens again at once.
  heli->HandleMessage(&toggle);
  const double before = heli->doorOpening;
  heli->Update(1.0 / 30.0);
  // The stroke goes on from where the door stands, about 0.53 to 0.6, and does not restart from an
  // end.
  EXPECT_NEAR(heli->doorOpening, before + 2.0 / 30.0, 1e-9);
  // Six steps would finish the stroke; the rest are margin. The winch message that was refused
  // before is now accepted.
  for (int i = 0; i < 15; ++i) heli->Update(1.0 / 30.0);
  heli->HandleMessage(&winch);
  EXPECT_EQ(gCalls.takingLoad, 1);
}

TEST_F(HelicopterTest, CabinRequestsLastOneStep) {
  Freeze(2.0);
  int seen[kCabinRequestCount] = {};
  // Update hands the requests to this service before it clears them, so the stub sees a request
  // that is already gone when Update returns.
  gHelicopterServices.updateCabin = [](Helicopter* h, double) {
    for (int i = 0; i < kCabinRequestCount; ++i)
      if (h->cabinRequests[i]) gCalls.console.push_back("request " + std::to_string(i));
  };
  // The order has to match the indices of cabinRequests, because the loop expects message i to
  // raise request i. A new request needs its message id added at the same place.
  const int32_t ids[] = {kReleaseDiver, kRigBasket, kRigSling, kRigLitter, kHookOnRope};
  for (int i = 0; i < kCabinRequestCount; ++i) {
    Message m{ids[i], 0, nullptr};
    heli->HandleMessage(&m);
    heli->Update(1.0 / 30.0);
    ASSERT_FALSE(gCalls.console.empty());
    EXPECT_EQ(gCalls.console.back(), "request " + std::to_string(i));
    for (int32_t r : heli->cabinRequests) EXPECT_EQ(r, 0);
    ++seen[i];
  }
}

TEST_F(HelicopterTest, GearUnitsHangFromTheirMountsAndIsGearUpSkipsDestroyedOnes) {
  Freeze(2.0, 0.0, 0.1);
  // Leg 0 gets a compression different from the others, so the check of the nose strut fails if it
  // is placed from another leg.
  heli->lastOutput.legs[0].compression = 0.05;
  heli->Update(1.0 / 30.0);
  // Level and unturned: the strut hangs at position + mount, lifted by the
  // compression, and the wheel sits at the strut's offset.
  const LandingGearUnit& nose = heli->gear[0];
  EXPECT_NEAR(nose.strutPosition.x, heli->position.x + 0.01285, 1e-9);
  // With y pointing down, taking the compression off raises the strut: 1.749783 - 0.05 = 1.699783
  // below the helicopter's origin.
  EXPECT_NEAR(nose.strutPosition.y, heli->position.y + 1.749783 - 0.05, 1e-9);
  EXPECT_NEAR(nose.wheelPosition.z, heli->position.z + 3.05968 - 0.2261, 1e-9);
  // Unit 1 takes flight-model leg 2 and unit 2 leg 1.
  heli->lastOutput.legs[2].compression = 0.2;
  heli->Update(1.0 / 30.0);
  EXPECT_EQ(heli->gear[1].compression, 0.2);
  EXPECT_EQ(heli->IsGearUp(), 0);
  // The legs are still extended in the output. With every unit destroyed none is left to count as
  // down, so the answer turns to 1.
  for (LandingGearUnit& u : heli->gear) u.state = kPartDestroyed;
  EXPECT_EQ(heli->IsGearUp(), 1);
}

// The blur is (rpm - 100) / 100 held between 0 and 1, for example 0.5 at 150. The cases at 99.9,
// 100 and 200 pin both ends of the ramp.
TEST(RotorBlur, RampsFrom100To200Rpm) {
  const struct {
    double rpm, blur;
  } cases[] = {{0, 0}, {99.9, 0}, {100, 0}, {150, 0.5}, {200, 1}, {350, 1}};
  for (const auto& c : cases) EXPECT_NEAR(RotorBlur(c.rpm), c.blur, 1e-12) << c.rpm;
}

TEST_F(HelicopterTest, MissingMeshesAreLoggedOnceEach) {
  // The helicopter from SetUp has already reported its missing meshes. It is deleted, the memory
  // of those reports is dropped and the log is opened anew, so that the next construction reports
  // from a fresh start.
  delete heli;
  ForgetReportedHelicopterMeshes();
  OpenLog("test.log", "start");
  heli = new Helicopter();
  const std::string log = LogText();
  const std::string line = "Helicopter mesh missing: helbody.bsp";
  const size_t first = log.find(line);
  ASSERT_NE(first, std::string::npos) << log;
  // The search begins one character after the first hit, so anything it finds is a second report.
  EXPECT_EQ(log.find(line, first + 1), std::string::npos);
  EXPECT_NE(log.find("error loading heli collision mesh"), std::string::npos);
  EXPECT_NE(log.find("error loading heli rotor collision mesh"), std::string::npos);
  // A second helicopter reports nothing again.
  delete heli;
  // The log is not reopened, so `first` still marks the earlier report and any later hit would
  // come from this helicopter. TearDown deletes it.
  heli = new Helicopter();
  EXPECT_EQ(LogText().find(line, first + 1), std::string::npos);
}

// Adds a hand-over packet to the fixture, so that tests can count what Draw records without a
// renderer.
class HelicopterDrawTest : public HelicopterTest {
 protected:
  void SetUp() override {
    HelicopterTest::SetUp();
    packet = std::make_unique<HandOverData>();
    // Installed before the clear, which takes no argument and works on the packet in place.
    SetHandOverData(packet.get());
    ClearHandOverData();
    // Stand-in meshes, so the records can be told apart.
    HelicopterResources& r = gHelicopterResources;
    r.mainRotor = Fake(1);
    r.tailRotor = Fake(2);
    r.crewBody = Fake(3);
    r.crewHead = Fake(4);
  }
  void TearDown() override {
    // The global pointer is dropped before the fixture frees the packet, and the made-up meshes
    // are removed before the helicopter is deleted, so nothing can try to use them as real ones.
    SetHandOverData(nullptr);
    gHelicopterResources = HelicopterResources{};
    HelicopterTest::TearDown();
  }
  // Gives a distinct address that points to no mesh, 0x1000 for 1 and 0x2000 for 2. The tests only
  // compare it; reading through it would crash.
  static Mesh* Fake(uintptr_t n) { return reinterpret_cast<Mesh*>(0x1000 * n); }
  int Count(Mesh* mesh) const {
    int n = 0;
    for (int i = 0; i < packet->meshCount; ++i) n += packet->meshes[i].mesh == mesh;
    return n;
  }
  // Returns the first record with that mesh, or null, so callers check Count before they use the
  // result.
  const MeshRequest* Find(Mesh* mesh) const {
    for (int i = 0; i < packet->meshCount; ++i)
      if (packet->meshes[i].mesh == mesh) return &packet->meshes[i];
    return nullptr;
  }
  std::unique_ptr<HandOverData> packet;
};

TEST_F(HelicopterDrawTest, RotorBladesFadeAsTheDiscsAppear) {
  const struct {
    double rpm;
    int blades;
    double level;
  } cases[] = {{50, 1, 0.0}, {150, 1, 0.5}, {250, 0, 1.0}};
  for (const auto& c : cases) {
    // Draw appends to the packet, so without a clear the counts of one case would add to the next.
    ClearHandOverData();
    heli->lastOutput.rotorRpm = c.rpm;
    // The tail rotor runs at ten times the speed, from 500 to 2500, and its mesh still has to be
    // there in each case.
    heli->lastOutput.tailRotorRpm = c.rpm * 10.0;
    heli->Draw();
    EXPECT_EQ(Count(Fake(1)), c.blades) << c.rpm;
    if (c.blades) {
      EXPECT_EQ(Find(Fake(1))->level, c.level);
      EXPECT_EQ(Find(Fake(1))->pass, 4u);
    }
    EXPECT_EQ(Count(Fake(2)), 1) << "the tail rotor mesh is always recorded";
    // An assertion rather than an expectation, because quads[0] is read next. That quad carries
    // the same level as the fading blades, and 1.0 once they are gone.
    ASSERT_GE(packet->quadCount, 3);
    EXPECT_NEAR(packet->quads[0].level, c.blades ? c.level : 1.0, 1e-12);
  }
}

TEST_F(HelicopterDrawTest, SecondCrewFigureOnlyInOutsideViews) {
  // Views 0 and 11 draw one figure, the other three draw two.
  for (int32_t view : {0, 1, 5, 10, 11}) {
    ClearHandOverData();
    gCalls.view = view;
    heli->Draw();
    EXPECT_EQ(Count(Fake(3)), view == 0 || view == 11 ? 1 : 2) << view;
  }
}

TEST_F(HelicopterDrawTest, LightsOnlyOnNightMissionsAndDiscsStopWhilePaused) {
  heli->Draw();
  // Billboards recorded by day are subtracted below, so the check counts just what the night adds:
  // 2 + 3 + 1 = 6.
  const int dayBillboards = packet->billboardCount;
  ClearHandOverData();
  gCalls.night = 1;
  heli->Draw();
  EXPECT_EQ(packet->billboardCount - dayBillboards, 6) << "two landing lights, three position lights, the strobe";
  gCalls.paused = 1;
  // The angle is taken from a helicopter that has already been drawn, so an unchanged value shows
  // that the pause holds it. The packet is not cleared again because only the angle is read from
  // here on.
  const double angle = heli->rotorDiscAngle;
  heli->Draw();
  EXPECT_EQ(heli->rotorDiscAngle, angle);
  gCalls.paused = 0;
  heli->Draw();
  EXPECT_NE(heli->rotorDiscAngle, angle);
  // The angle is wrapped into one turn, so it does not grow without limit over a long flight.
  EXPECT_GE(heli->rotorDiscAngle, 0.0);
  EXPECT_LT(heli->rotorDiscAngle, 2.0 * 3.14159265358979);
}

TEST_F(HelicopterDrawTest, AWreckDrawsNothing) {
  heli->wreckState = kPartDestroyed;
  heli->Draw();
  EXPECT_EQ(packet->meshCount + packet->quadCount + packet->billboardCount, 0);
}

// The hook takes a plain function, so the shift and the number of calls are kept in globals; the
// test resets the counter before use.
Vec3 gShift;
int gShifts = 0;
void RecordShift(const Vec3& shift) {
  gShift = shift;
  ++gShifts;
}

TEST_F(HelicopterTest, AreaTransitMovesTheHelicopterAndWhatHangsBelow) {
  heli->Place(1, 0, kStartInFlight, 100.0f, 200.0f, 50.0f, 100.0f, kZeroVector, {0, 0, 0});
  // HelicopterEnterArea is given no helicopter and works on this global. It goes back to null
  // before TearDown deletes the object.
  gHelicopter = heli;
  gShifts = 0;
  SetTransitShiftHook(RecordShift);
  const Vec3 before = heli->position;
  const double time = HelicopterEnterArea(5000.0, 75.0, 6000.0, 1000.0, 0.3);
  SetTransitShiftHook(nullptr);
  gHelicopter = nullptr;
  // The returned time is proportional to the fourth argument: 1000 gives about 16.2.
  EXPECT_NEAR(time, 1000.0 * 0.016200103680663557, 1e-9);
  EXPECT_EQ(gShifts, 1);
  // The hook receives the difference between the new and the old position, so whatever hangs below
  // can add it and keep its place relative to the helicopter.
  EXPECT_NEAR(before.x + gShift.x, 5000.0, 1e-9);
  EXPECT_NEAR(before.z + gShift.z, 6000.0, 1e-9);
  // The height of 75 becomes y = -75, and the 0.45 offset makes it -74.55.
  EXPECT_NEAR(heli->position.y, -75.0 + 0.45, 1e-9);
  EXPECT_EQ(heli->angles.yaw, 0.3);
}

}  // namespace
