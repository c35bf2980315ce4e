// The hoist's boom, hatch and head point, and the hoist cable's record and
// step, on a recording sound output and services double and a stub world.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "heli/flight/FlightModel.h"
#include "heli/flight/FlightWorld.h"
#include "heli/helicopter/Helicopter.h"
#include "heli/helicopter/HelicopterServices.h"
#include "heli/helicopter/HelicopterSound.h"
#include "heli/hoist/Hoist.h"
#include "heli/hoist/HoistCable.h"
#include "tests/TestSupport.h"

namespace {

constexpr double kDt = 1.0 / 30.0;

// Everything the stubs are told, in order of arrival. `played` and `alive` grow together, and
// their common index is the voice handle.
struct Record {
  std::vector<std::string> played;  // every sample started
  std::vector<bool> alive;
  std::vector<std::string> console;
  std::vector<SpeechId> speech;
  struct Move { WorldObject* load; int32_t kind, place; };
  std::vector<Move> moves;
  std::vector<std::pair<WorldObject*, int32_t>> states;
  int released = 0;
  double ground = 0.0;  // world y of the flat ground (negative: above the sea)
  // A box: its top at y = boxTop over |x|, |z| < 2 (none when boxTop is 0).
  double boxTop = 0.0;
};
Record gRec;

int CountPlayed(const std::string& name) {
  int n = 0;
  for (const std::string& s : gRec.played) n += s == name;
  return n;
}

// Reports a hit only for a segment that goes down through the top face. With the top at -8, a path
// from y -9 to -7 crosses at fraction 0.5. Sides and upward paths give 0 and leave `out`
// untouched.
int BoxQuery(const Vec3* a, const Vec3* b, CollisionResult* out) {
  const double top = gRec.boxTop;
  if (top == 0.0 || !(a->y < top && b->y >= top)) return 0;
  const double f = (top - a->y) / (b->y - a->y);
  const Vec3 c = {a->x + f * (b->x - a->x), top, a->z + f * (b->z - a->z)};
  if (std::fabs(c.x) > 2.0 || std::fabs(c.z) > 2.0) return 0;
  out->fraction = f;
  // The contact lies 0.05 m above the face, so a point placed there starts its next sweep outside
  // the box.
  out->contactPoint = {c.x, top - 0.05, c.z};
  out->normal = {0, -1, 0};
  return 1;
}

class HoistTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenLog("test.log", "start");
    gRec = Record{};
    gFlightWorld = DefaultFlightWorld();
    gFlightWorld.terrainHeight = [](double, double) { return gRec.ground; };
    gFlightWorld.terrainNormal = [](double, double, Vec3* n) { *n = {0, -1, 0}; };
    gFlightWorld.querySegment = BoxQuery;
    gHelicopterSound = DefaultHelicopterSound();
    gHelicopterSound.play = [](const char* name, double, double, const Vec3*, const Vec3*) {
      gRec.played.push_back(name);
      gRec.alive.push_back(true);
      return VoiceHandle(gRec.played.size() - 1);
    };
    gHelicopterSound.update = [](VoiceHandle, double, double, const Vec3*, const Vec3*) {};
    gHelicopterSound.stop = [](VoiceHandle v) { gRec.alive.at(size_t(v)) = false; };
    gHelicopterSound.say = [](SpeechId id) { gRec.speech.push_back(id); };
    HelicopterServices& s = gHelicopterServices;
    s = DefaultHelicopterServices();
    s.consoleMessage = [](const char* key) { gRec.console.push_back(key); };
    s.moveHoistLoad = [](WorldObject* o, int32_t kind, int32_t place) {
      gRec.moves.push_back({o, kind, place});
    };
    s.setPersonState = [](WorldObject* o, int32_t state) { gRec.states.push_back({o, state}); };
    s.saySwimmerReleased = [] { ++gRec.released; };
    heli = new Helicopter();
    // 40 m above the sea, so a rope of up to 29 m hangs free of the water unless a test moves the
    // helicopter.
    heli->position = {0.0, -40.0, 0.0};
    heli->angles = {0, 0, 0};
    // Position and angles are written directly, so the matrix has to be rebuilt before the hoist
    // uses it to place its boom. Tests that move the helicopter later do the same.
    heli->UpdateMatrix();
    FlightModelState& f = gFlightModel;
    // These tests step the hoist without Helicopter::Update, so no flight model step fills these
    // values. Zero speed, wind and downwash leave the rope hanging undisturbed.
    f.dt = kDt;
    f.velocity = kZeroVector;
    f.wind = kZeroVector;
    f.inducedVelocity = 0.0;
    hoist = heli->hoist;
    cable = hoist->cable;
  }
  void TearDown() override {
    delete heli;
    gHelicopterSound = DefaultHelicopterSound();
    gHelicopterServices = DefaultHelicopterServices();
    gFlightWorld = DefaultFlightWorld();
  }
  // Goes straight to the hoist and so passes by whatever Helicopter::HandleMessage would refuse.
  void Send(int32_t id, int32_t param = 0) {
    Message m{id, param, nullptr};
    hoist->HandleMessage(&m);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) hoist->Update(kDt);
  }
  // Pays the cable out to about `metres` (auto winch) and lets it hang.
  void PayOut(double metres) {
    cable->SetAutoLength(1, metres);
    for (int i = 0; i < 600 && std::fabs(cable->length - metres) > 0.1; ++i) hoist->Update(kDt);
    cable->SetAutoLength(0, 0.2);
    cable->SetLength(metres);
    cable->winchSpeed = 0.0;
    Steps(150);
  }

  Helicopter* heli = nullptr;
  Hoist* hoist = nullptr;
  HoistCable* cable = nullptr;
};

TEST_F(HoistTest, BoomSwingsAThirdPerSecondWithItsSounds) {
  Steps(5);  // resting out: no sound at all
  EXPECT_TRUE(gRec.played.empty());
  Send(kRotateHoist);
  Steps(30);
  EXPECT_NEAR(hoist->boomPosition, 1.0 / 3.0, 1e-9);
  EXPECT_EQ(CountPlayed("hoist"), 1);
  EXPECT_EQ(CountPlayed("hoist_dunk"), 0);
  // With the first 30 this makes 91 steps; the swing takes 90, and the extra one allows for
  // rounding in the sum of the steps.
  Steps(61);
  EXPECT_DOUBLE_EQ(hoist->boomPosition, 1.0);
  EXPECT_EQ(CountPlayed("hoist_dunk"), 1);
  EXPECT_FALSE(gRec.alive[0]);  // the swing's sound stopped
  Steps(10);
  EXPECT_EQ(CountPlayed("hoist_dunk"), 1);
  // Reversed half-way: back out from where it is, one sound per swing.
  Send(kRotateHoist);
  // Half of the way back takes 45 steps, and 15 more after the reversal add 1/6, giving 2/3. The
  // count of two "hoist" samples shows that reversing in mid-swing starts no third one.
  Steps(45);
  EXPECT_NEAR(hoist->boomPosition, 0.5, 1e-9);
  Send(kRotateHoist);
  Steps(15);
  EXPECT_NEAR(hoist->boomPosition, 2.0 / 3.0, 1e-9);
  EXPECT_EQ(CountPlayed("hoist"), 2);
}

TEST_F(HoistTest, RotateWithCableOutLeavesTheBoomOut) {
  cable->SetLength(5.0);
  Send(kRotateHoist);
  Steps(10);
  // Command and position run in opposite senses: command 1 means out, while position 0 is out and
  // 1 is in. The refused message leaves both as they were.
  EXPECT_EQ(hoist->boomCommand, 1);
  EXPECT_DOUBLE_EQ(hoist->boomPosition, 0.0);
  EXPECT_TRUE(gRec.played.empty() || CountPlayed("hoist") == 0);
}

TEST_F(HoistTest, BoomInHoldsTheCableAt1_3m) {
  Send(kRotateHoist);
  Steps(100);
  ASSERT_DOUBLE_EQ(hoist->boomPosition, 1.0);
  for (int i = 0; i < 120; ++i) {
    // Parameter 2 pays out and 1 reels in. Four seconds of paying out would go far beyond 1.3 m if
    // the boom did not hold the cable.
    Send(kWinch, 2);
    hoist->Update(kDt);
    ASSERT_LE(cable->length, 1.3 + 1e-12);
  }
  EXPECT_DOUBLE_EQ(cable->length, 1.3);
  EXPECT_EQ(hoist->boomCommand, 0);
}

TEST_F(HoistTest, HatchIsFullyFlippedFromHalfWay) {
  hoist->Update(kDt);
  EXPECT_NEAR(hoist->hatchAngles.yaw, 0.0, 1e-9);
  EXPECT_NEAR(hoist->hatchAngles.roll, 0.0, 1e-9);
  Angles at[2];
  const double positions[2] = {0.5, 0.8};
  for (int k = 0; k < 2; ++k) {
    hoist->boomPosition = positions[k];
    hoist->boomCommand = 0;
    // A step of zero time recomputes the hatch from the boom position written above without
    // swinging the boom any further.
    hoist->Update(0.0);
    at[k] = hoist->hatchAngles;
  }
  // Half a turn about z: the same orientation as yaw pi, pitch pi or roll pi.
  Transform a, b;
  // Compared as matrices because different sets of angles can describe the same orientation. A
  // diagonal starting with -1, -1 is half a turn about z.
  OrientationFromAngles(&at[0], &a);
  OrientationFromAngles(&at[1], &b);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-9);
  EXPECT_NEAR(a.m[0][0], -1.0, 1e-9);
  EXPECT_NEAR(a.m[1][1], -1.0, 1e-9);
}

TEST_F(HoistTest, HeadPointOnTheBoom) {
  struct Case { double boom; Vec3 head; } cases[] = {
      // out: the boom's offset plus the head's, in the helicopter's axes
      {0.0, {0.72958 + 0.6, -40.0 + 0.012052 - 0.155, 1.0275 - 0.01}},
      // in: the head's x offset turned a quarter about the boom's y
      {1.0, {0.72958 + 0.01, -40.0 + 0.012052 - 0.155, 1.0275 - 0.6}},
  };
  for (const Case& c : cases) {
    // Set to match the position, so that the boom is at rest at that end and not about to swing
    // away from it.
    hoist->boomPosition = c.boom;
    hoist->boomCommand = c.boom > 0.5 ? 0 : 1;
    hoist->Update(0.0);
    const Vec3 h = hoist->headPoint;
    EXPECT_NEAR(h.y, c.head.y, 1e-6) << c.boom;
    // The distance from the boom's pivot is the same in both cases, since the swing turns the head
    // without stretching the boom.
    EXPECT_NEAR(std::hypot(h.x - 0.72958, h.z - 1.0275),
                std::hypot(c.head.x - 0.72958, c.head.z - 1.0275), 1e-6);
    if (c.boom == 0.0) {
      EXPECT_NEAR(h.x, c.head.x, 1e-6);
      EXPECT_NEAR(h.z, c.head.z, 1e-6);
    } else {
      // a quarter turn: the head lies along the helicopter's z from the pivot
      EXPECT_NEAR(std::fabs(h.x - 0.72958), 0.01, 1e-6);
      // Absolute values leave open to which side the boom turns; they fix only that the 0.6 m arm
      // has moved from x to z.
      EXPECT_NEAR(std::fabs(h.z - 1.0275), 0.6, 1e-6);
    }
    EXPECT_NEAR(cable->points[0].position.y, h.y, 1e-9);
  }
}

TEST_F(HoistTest, DeviceSelection) {
  // SetDevice(7) is accepted and leaves the bare hook, with no mass and no mesh.
  EXPECT_EQ(cable->SetDevice(7), 1);
  EXPECT_EQ(cable->device, kDeviceHookOnly);
  EXPECT_EQ(cable->deviceMass, 0.0);
  EXPECT_EQ(cable->deviceMesh, nullptr);
  ASSERT_EQ(cable->SetDevice(kDeviceBasket), 1);
  EXPECT_EQ(cable->deviceMass, 50.0);
  EXPECT_DOUBLE_EQ(cable->attachOffset.y, 0.95);
  WorldObject survivor;
  cable->AttachLoad(&survivor, kLoadVictim, 0, 100.0);
  // A load on the cable blocks the change: the call returns 0 and the basket stays.
  EXPECT_EQ(cable->SetDevice(kDeviceLitter), 0);
  EXPECT_EQ(cable->device, kDeviceBasket);
  // The load's mass takes the place of the basket's 50 and is not added to it. The last point also
  // carries its share of the rope, 5.1 / 39, about 0.13.
  EXPECT_DOUBLE_EQ(cable->points[39].mass, 100.0 + 5.1 / 39.0);
  cable->SetLength(0.05);
  EXPECT_DOUBLE_EQ(cable->length, 0.2);
  // The survivor lives on the test's stack while the cable lasts until TearDown, so the cable has
  // to let go of it first.
  cable->AttachLoad(nullptr, 0, 0, 0.0);
}

TEST_F(HoistTest, ReleaseLoadSeatsASurvivorInTheHelicopter) {
  WorldObject survivor;
  cable->SetDevice(kDeviceBasket);
  cable->AttachLoad(&survivor, kLoadVictim, 0, 100.0);
  cable->SetLength(8.0);
  // Works at any length, here with 8 m out. The cable goes back to its shortest length and to the
  // bare hook, unlike the reel-in through the door, which keeps the basket rigged.
  cable->ReleaseLoad();
  ASSERT_EQ(gRec.moves.size(), 1u);
  EXPECT_EQ(gRec.moves[0].load, &survivor);
  EXPECT_EQ(gRec.moves[0].place, 0);
  ASSERT_FALSE(gRec.states.empty());
  EXPECT_EQ(gRec.states.back().second, 10);  // InHeli
  EXPECT_EQ(cable->load, nullptr);
  EXPECT_DOUBLE_EQ(cable->length, 0.2);
  EXPECT_EQ(cable->device, kDeviceHookOnly);
}

TEST_F(HoistTest, WinchSettlesAt1_8AndStopsAtItsLimits) {
  double rate = 0.0;
  for (int i = 0; i < 60; ++i) {
    const double before = cable->length;
    Send(kWinch, 2);
    hoist->Update(kDt);
    // Overwritten on each pass, so the check below sees the speed of the last step, when the winch
    // has had two seconds to settle.
    rate = (cable->length - before) / kDt;
  }
  EXPECT_NEAR(rate, 1.8, 1e-5);
  EXPECT_EQ(CountPlayed("rope_beg"), 1);
  ASSERT_EQ(CountPlayed("rope"), 1);
  // Finds the handle of the running rope sound. The assertion above guarantees that there is one,
  // so the search ends.
  int rope = 0;
  while (gRec.played[size_t(rope)] != "rope") ++rope;
  // At 1.8 m/s the whole 29 m take about 16 s or 484 steps, so 600 are enough.
  for (int i = 0; i < 600 && cable->length < 29.0; ++i) {
    Send(kWinch, 2);
    hoist->Update(kDt);
  }
  EXPECT_DOUBLE_EQ(cable->length, 29.0);
  EXPECT_FALSE(gRec.alive[size_t(rope)]);
  // One step without a winch message, by which the end sound must have played exactly once.
  hoist->Update(kDt);
  EXPECT_EQ(CountPlayed("rope_end"), 1);
  // And at the bottom limit.
  cable->SetLength(0.5);
  for (int i = 0; i < 30; ++i) {
    Send(kWinch, 1);
    hoist->Update(kDt);
  }
  EXPECT_DOUBLE_EQ(cable->length, 0.2);
  EXPECT_FALSE(gRec.alive.back());
  // At 0.2 m not even one whole segment is paid out, so only the last point is in use.
  EXPECT_EQ(cable->firstPoint, 39);
}

TEST_F(HoistTest, HangingRopeKeepsItsSegmentLengths) {
  PayOut(10.0);
  // A segment joins points i - 1 and i, and its rest length is kept with the upper one. It may be
  // up to 5% short but not stretched.
  for (int i = cable->firstPoint; i <= 39; ++i) {
    const Vec3 a = cable->points[i - 1].position, b = cable->points[i].position;
    const double d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                               (a.z - b.z) * (a.z - b.z));
    EXPECT_LE(d, cable->points[i - 1].restLength + 1e-9) << i;
    EXPECT_GT(d, cable->points[i - 1].restLength * 0.95) << i;
  }
  // Laid out at 40/39 of the paid-out length: 13 whole segments of 30/39 m.
  EXPECT_EQ(cable->firstPoint, 39 - 13);
  // 10 * 40/39 is 10.256 m. Whole segments of 0.769 m fit 13 times, which makes 10 m, and the
  // remaining 0.256 m is the partial length.
  const double laidOut = 13 * 30.0 / 39.0 + cable->partialLength;
  EXPECT_NEAR(laidOut, 10.0 * 40.0 / 39.0, 1e-9);
  const double hang = cable->hookPosition.y - hoist->headPoint.y;
  EXPECT_LE(hang, laidOut + 1e-9);
  EXPECT_GT(hang, 0.95 * laidOut);
}

TEST_F(HoistTest, HookRestsAtTheSurface) {
  struct Case { double ground, radius, expected; } cases[] = {
      {0.0, 0.8, -0.01},        // sea: at the water
      {-30.0, 0.8, -30.81},     // land: the load's radius above it
      {-30.0, 0.0, -30.01},
  };
  for (const Case& c : cases) {
    gRec.ground = c.ground;
    // The helicopter is 8 m above the surface with 20 m of cable out, so the hook would end far
    // below if the surface did not stop it.
    heli->position = {0.0, c.ground - 8.0, 0.0};
    heli->UpdateMatrix();
    WorldObject box;
    cable->AttachLoad(&box, kLoadCargo, 1, 20.0);
    cable->loadRadius = c.radius;
    cable->SetLength(20.0);
    Steps(120);
    // Over land the expected y is ground - radius - 0.01, for example -30 - 0.8 - 0.01 = -30.81.
    // At sea the radius is left out.
    EXPECT_NEAR(cable->hookPosition.y, c.expected, 1e-9) << c.ground << " " << c.radius;
    cable->AttachLoad(nullptr, 0, 0, 0.0);
  }
}

TEST_F(HoistTest, BasketReeledInEntersTheCabinOnlyThroughAnOpenDoor) {
  WorldObject survivor;
  cable->SetDevice(kDeviceBasket);
  cable->AttachLoad(&survivor, kLoadVictim, 0, 100.0);
  cable->SetLength(1.6);
  // Nearly open is not enough. The load stays on the cable, which is held at 1.0 m.
  heli->doorOpening = 0.9;
  hoist->Update(kDt);
  ASSERT_EQ(gRec.console.size(), 1u);
  EXPECT_EQ(gRec.console[0], "DoorIsNotOpen");
  EXPECT_DOUBLE_EQ(cable->length, 1.0 + 0.0);
  EXPECT_EQ(cable->load, &survivor);
  EXPECT_TRUE(gRec.moves.empty());

  heli->doorOpening = 1.0;
  // No winch message is sent: the load still waits at the limit, so the open door alone lets it in
  // on the next step.
  hoist->Update(kDt);
  ASSERT_EQ(gRec.moves.size(), 1u);
  EXPECT_EQ(gRec.moves[0].kind, kLoadVictim);
  EXPECT_EQ(gRec.moves[0].place, 0);
  EXPECT_EQ(gRec.states.back().second, 10);  // InHeli
  EXPECT_EQ(cable->load, nullptr);
  EXPECT_EQ(cable->device, kDeviceBasket);  // the basket stays rigged
  ASSERT_FALSE(gRec.speech.empty());
  EXPECT_EQ(gRec.speech.back(), SpeechId::SurvivorInCabin);
}

TEST_F(HoistTest, SwimmerIsReleasedWithinAMetreOfTheWater) {
  gRec.ground = 0.0;
  heli->position = {0.0, -12.0, 0.0};
  heli->UpdateMatrix();
  WorldObject swimmer;
  cable->SetDevice(kDeviceSling);
  cable->AttachLoad(&swimmer, kLoadSwimmer, 1, 100.0);
  cable->SetLength(2.0);
  double lowest = -1e9;
  // Ends as soon as the load is gone; the limit only keeps a swimmer who is not released from
  // looping for ever.
  for (int i = 0; i < 400 && cable->load; ++i) {
    Send(kWinch, 2);
    hoist->Update(kDt);
    // Keeps the hook's y from the last step that still had a load. As y grows downwards, below
    // -1.0 means more than a metre above the water, and the release follows on the step that
    // passes it.
    if (cable->load) lowest = cable->hookPosition.y;
  }
  ASSERT_EQ(cable->load, nullptr);
  EXPECT_LT(lowest, -1.0);  // still above a metre the step before
  EXPECT_GT(cable->hookPosition.y, -1.0);
  EXPECT_EQ(gRec.released, 1);
  EXPECT_EQ(gRec.states.back().second, 5);  // Swimming
  EXPECT_EQ(gRec.console.back(), "SwimmerInWater");
  EXPECT_EQ(cable->deviceMesh, cable->deviceMeshes[kDeviceSling]);  // shown again
}

TEST_F(HoistTest, PointsSweptIntoABoxStopAtTheContact) {
  gRec.ground = 0.0;
  heli->position = {0.0, -12.0, 0.0};
  heli->UpdateMatrix();
  // Brings the head point to the new position first, since the box is placed relative to it.
  hoist->Update(kDt);
  gRec.boxTop = hoist->headPoint.y + 4.0;  // 4 m below the head
  PayOut(8.0);
  int stopped = 0;
  // Stops at 38 to leave out the last point, the hook end, and look at the rope alone.
  for (int i = cable->firstPoint; i <= 38; ++i) {
    EXPECT_LE(cable->points[i].position.y, gRec.boxTop) << i;
    // Counts points less than 0.2 m above the face. Without this, a rope that stayed clear of the
    // box would pass the check above.
    stopped += cable->points[i].position.y > gRec.boxTop - 0.2;
  }
  EXPECT_GT(stopped, 0);  // the rope lies on the box
}

TEST_F(HoistTest, TransitShiftsTheRopeWithTheHelicopter) {
  PayOut(6.0);
  const Vec3 hookBefore = cable->hookPosition;
  const double gap = cable->hookPosition.y - hoist->headPoint.y;
  gHelicopter = heli;
  const Vec3 before = heli->position;
  HelicopterEnterArea(500.0, 60.0, -300.0, 1000.0, 0.0);
  gHelicopter = nullptr;
  const Vec3 shift = {heli->position.x - before.x, heli->position.y - before.y,
                      heli->position.z - before.z};
  EXPECT_NEAR(cable->hookPosition.x, hookBefore.x + shift.x, 1e-9);
  EXPECT_NEAR(cable->hookPosition.y, hookBefore.y + shift.y, 1e-9);
  // Cleared so that the next step shows the effect of the shift alone and not of any flight speed.
  gFlightModel.velocity = kZeroVector;
  hoist->Update(kDt);
  // The rope hangs as it did: no point flew across the map.
  EXPECT_NEAR(cable->hookPosition.y - hoist->headPoint.y, gap, 0.05);
  // A point left at its old place would have to cross hundreds of metres in one step, which would
  // show as a huge speed here.
  for (int i = cable->firstPoint; i <= 39; ++i)
    EXPECT_LT(std::fabs(cable->points[i].velocity.x) + std::fabs(cable->points[i].velocity.z), 1.0);
}

}  // namespace
