// The populated demo map seen through the real step and the real render
// side: the switch from area 1 into area 0 with its fade, a forest with its
// level-of-detail bands and shadows, a power line, and the base's moving
// scenery. Each scene is drawn and saved as a screenshot (into
// KVL2_LOOK_SHOTS when it is set, else the test's own folder).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/frame/FrameMailbox.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"
#include "heli/camera/Camera.h"
#include "heli/camera/ViewCamera.h"
#include "heli/flight/FlightModel.h"
#include "platform/WindowMessages.h"
#include "mission/objects/ObjectFactories.h"
#include "mission/sim/MessageConsole.h"
#include "mission/objects/RoadVehicle.h"
#include "mission/objects/Ship.h"
#include "tests/SimulationTestSupport.h"
#include "world/areas/Area.h"
#include "world/areas/AreaServer.h"
#include "world/areas/SiteLists.h"
#include "world/objects/ObjectGrid.h"
#include "world/poles/Poles.h"
#include "world/scenery/Primitives.h"
#include "world/trees/TreeManager.h"

namespace {

constexpr int32_t kWreck = 3;  // SimHelicopterPose's wreck state after a crash

class SceneryFlight : public SimulationFixture {
 protected:
  // The ships and the road traffic as the game binds them.
  void SetUp() override {
    gMakeSpecialObject = MakeSceneShip;
    gMakeCar = MakeTrafficCar;
    SimulationFixture::SetUp();
    if (HasFatalFailure()) return;
    StartFlight(0);
  }
  void TearDown() override {
    gMakeSpecialObject = nullptr;
    gMakeCar = nullptr;
  }
  static Car* FirstCar() {
    if (!gObjectGrid) return nullptr;
    for (int ix = 0; ix < kGridCells; ++ix)
      for (int iz = 0; iz < kGridCells; ++iz)
        for (WorldObject* o = gObjectGrid->Cell(ix, iz).dynamicList; o; o = o->nextInCell)
          if (auto* c = dynamic_cast<Car*>(o)) return c;
    return nullptr;
  }
  // Hovering at the place with the nose a little left of the look point,
  // so the helicopter does not hide it, the chase camera cut behind it.
  void HoverLookingAt(double x, double z, double height, double lookX, double lookZ) {
    yaw_ = std::atan2(lookX - x, lookZ - z) - 0.2;
    holdX_ = x, holdZ_ = z, height_ = height;
    holding_ = true;
    SimPlaceHelicopter(0, 0, kStartInFlight, x, z, height, 100.0, kZeroVector, {yaw_, 0.0, 0.0});
    SimInitViewCamera(int32_t(ViewMode::Chase));
    for (int i = 0; i < 45; ++i) Step(Hold());
  }
  // The arcade stick toward the hold point and height.
  Stick Hold() const {
    if (!holding_) return Stick{};
    return HoverHoldStick(holdX_, holdZ_, height_, yaw_);
  }
  // The last step's packet drawn as the render thread draws it and saved.
  bool Shot(const std::string& name) {
    return DrawAndSaveFrame("KVL2_LOOK_SHOTS", name);
  }
  static const AreaObject* Object(const char* name) {
    Area* a = gAreaServer ? gAreaServer->current : nullptr;
    if (!a) return nullptr;
    for (int i = 0; i < a->objectCount; ++i)
      if (std::string(a->objects[i].name) == name) return &a->objects[i];
    return nullptr;
  }

  // West out of the island at 120 knots, the switch to the coast: the
  // picture fades to black and back, and the flight goes on in area 0.
  void CrossIntoAreaZero() {
    ASSERT_EQ(gCurrentAreaNumber, 1);
    holding_ = false;  // hands off: it flies on at its speed
    const double west = -3.14159265358979 / 2;
    SimPlaceHelicopter(0, 0, kStartInFlight, 7600.0, 14848.0, 150.0, 100.0, {-60.0, 0.0, 0.0},
                       {west, 0.0, 0.0});
    SimInitViewCamera(int32_t(ViewMode::Chase));
    for (int i = 0; i < 30; ++i) Step();
    EXPECT_TRUE(Shot("area1_before.bmp"));

    Site* target = gSiteLists.RandomSite("dropoffsite", 0);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(gAreaServer->BeginTransition(SimHelicopter().position, target->position, 0), 0);
    double highest = 0.0;
    bool outShot = false, blackShot = false, inShot = false;
    for (int i = 0; i < 30 * 10 && (gAreaServer->switching || !inShot); ++i) {
      Step();
      if (HasFatalFailure()) return;
      const double f = gAreaServer->fadeLevel;
      highest = std::fmax(highest, f);
      if (!outShot && f >= 0.5 && !gAreaServer->switched) outShot = Shot("area_fade_out.bmp");
      if (!blackShot && f >= 0.99) blackShot = Shot("area_fade_black.bmp");
      if (blackShot && !inShot && gCurrentAreaNumber == 0 && f <= 0.5) inShot = Shot("area_fade_in.bmp");
    }
    EXPECT_TRUE(outShot);
    EXPECT_TRUE(blackShot);
    EXPECT_TRUE(inShot);
    EXPECT_GE(highest, 0.99);
    EXPECT_EQ(gCurrentAreaNumber, 0);
    for (int i = 0; i < 90; ++i) Step();
    EXPECT_LE(gAreaServer->fadeLevel, 0.01) << "the fade is over";
    EXPECT_TRUE(Shot("area0_after.bmp"));
  }

  // At a forest's edge: near trees as meshes, farther ones as billboards, and
  // their shadows on the ground.
  void LookAtAForest() {
    const ForestType* forest = gAreaServer->current->forests.head;
    ASSERT_NE(forest, nullptr);
    const ForestType* biggest = forest;
    for (const ForestType* f = forest; f; f = f->next)
      if (f->radius > biggest->radius) biggest = f;
    // From the south-west, 60 m outside its edge.
    const double d = (biggest->radius + 60.0) / std::sqrt(2.0);
    HoverLookingAt(biggest->x - d, biggest->z - d, 25.0, biggest->x, biggest->z);
    EXPECT_TRUE(Shot("forest.bmp"));
    EXPECT_GT(gTreeManager.meshesDrawn, 0);
    EXPECT_GT(gTreeManager.billboardsDrawn, 0);
    EXPECT_GT(gTreeManager.shadowsDrawn, 0);
  }

  // Beside a power line, looking along it: the poles stand in the grid with
  // their wires.
  void LookAlongAPowerLine() {
    const PoleLine* line = gAreaServer->current->poles.head;
    ASSERT_NE(line, nullptr);
    ASSERT_GE(line->count, 3);
    const PolePlacement* a = line->first;
    const PolePlacement* b = a->next->next;
    ASSERT_NE(a->created, nullptr);
    EXPECT_GT(a->created->wireCount, 0);
    const double dx = b->position.x - a->position.x, dz = b->position.z - a->position.z;
    const double len = std::sqrt(dx * dx + dz * dz);
    // 40 m back along the line and 25 m to its side, looking at the third pole.
    const double x = a->position.x - 40.0 * dx / len + 25.0 * dz / len;
    const double z = a->position.z - 40.0 * dz / len - 25.0 * dx / len;
    HoverLookingAt(x, z, 20.0, b->position.x, b->position.z);
    EXPECT_TRUE(Shot("powerline.bmp"));
  }

  // At the base: the wind sock, the windmill whose rotor turns, the mast with
  // its warning light; then a car of the traffic on its road.
  void LookAroundTheBase() {
    const AreaObject* mill = Object("moelle");
    const AreaObject* mast = Object("warnlight");
    const AreaObject* sock = Object("airbag");
    ASSERT_NE(mill, nullptr);
    ASSERT_NE(mast, nullptr);
    ASSERT_NE(sock, nullptr);
    ASSERT_NE(mill->created, nullptr);
    HoverLookingAt(sock->position.x - 40.0, sock->position.z - 140.0, 20.0, mill->position.x,
                   mill->position.z);
    const Angles before = mill->created->angles;
    EXPECT_TRUE(Shot("base_windmill_1.bmp"));
    for (int i = 0; i < 30; ++i) Step(Hold());
    EXPECT_TRUE(Shot("base_windmill_2.bmp"));
    const Angles after = mill->created->angles;
    EXPECT_GT(std::fabs(after.roll - before.roll) + std::fabs(after.pitch - before.pitch) +
                  std::fabs(after.yaw - before.yaw),
              0.01)
        << "the rotor turns";
    HoverLookingAt(mast->position.x + 60.0, mast->position.z - 120.0, 25.0, mast->position.x,
                   mast->position.z);
    EXPECT_TRUE(Shot("base_mast.bmp"));
    // A car of the traffic, from beside its road.
    Car* car = FirstCar();
    ASSERT_NE(car, nullptr) << "the mission start spawns traffic";
    const Vec3 at = car->position;
    HoverLookingAt(at.x - 50.0, at.z - 50.0, 12.0, at.x, at.z);
    const Vec3 from = car->position;
    for (int i = 0; i < 30; ++i) Step(Hold());
    EXPECT_GT(std::hypot(car->position.x - from.x, car->position.z - from.z), 1.0) << "it drives";
    EXPECT_TRUE(Shot("traffic.bmp"));
  }

  // Full collective on a worn transmission: the over-torque lights the
  // master warning on the panel, and its sound is found (the mixer's part
  // is CockpitTest's: this start-up has no sound device). The demo gearbox
  // starts with 500 to 1,500 %-seconds above 100 % and full collective
  // gives about 105 %, so the wear is set to its last %-second.
  void OverTorqueInTheInstrumentView() {
    holding_ = false;
    const AreaObject* sock = Object("airbag");
    ASSERT_NE(sock, nullptr);
    SimPlaceHelicopter(1, 1, kStartInFlight, sock->position.x, sock->position.z + 200.0, 80.0,
                       100.0, kZeroVector, {0.0, 0.0, 0.0});
    SimInitViewCamera(int32_t(ViewMode::Instruments));
    Stick hover;
    hover.collective = 0.46;
    for (int i = 0; i < 30; ++i) Step(hover);
    // An in-flight start engages the hover hold, which flies the
    // collective: F12 hands it back.
    ASSERT_EQ(SimFlightOutput().hoverHold, 1);
    Tap(VK_F12, 0, hover);
    ASSERT_EQ(SimFlightOutput().hoverHold, 0);
    ASSERT_EQ(SimFlightOutput().masterWarning, 0);
    gFlightModel.transmissionEndurance = 1.0;
    Stick pull;
    pull.collective = 1.0;
    for (int i = 0; i < 60 && !SimFlightOutput().masterWarning; ++i) Step(pull);
    ASSERT_EQ(SimFlightOutput().masterWarning, 1);
    Step(pull);  // the camera's step after the flag
    EXPECT_GE(gCamera->cockpit.masterWarningSound, 0) << "\"master_warning\" in the sound list";
    EXPECT_TRUE(Shot("overtorque_instruments.bmp"));
  }

  // Into the sea at speed with crashes on: the break-up, with fire and
  // smoke where it hit.
  void DiveIntoTheSea() {
    holding_ = false;
    // From beside the helideck ship, on open water, away from it: the
    // first of eight headings with water for 300 m.
    const AreaObject* ship = Object("ship_helideck");
    ASSERT_NE(ship, nullptr);
    double heading = -1.0;
    for (int k = 0; k < 8 && heading < 0.0; ++k) {
      const double h = k * 3.14159265358979 / 4;
      bool water = true;
      for (double d = 100.0; d <= 400.0 && water; d += 10.0)
        water = TerrainHeight(ship->position.x + d * std::sin(h),
                              ship->position.z + d * std::cos(h)) >= -1e-3;  // the sea surface, 0
      if (water) heading = h;
    }
    ASSERT_GE(heading, 0.0) << "open water beside the ship";
    const double x = ship->position.x + 100.0 * std::sin(heading);
    const double z = ship->position.z + 100.0 * std::cos(heading);
    SimPlaceHelicopter(1, 1, kStartInFlight, x, z, 40.0, 100.0,
                       {50.0 * std::sin(heading), 0.0, 50.0 * std::cos(heading)},
                       {heading, 0.0, 0.0});
    SimInitViewCamera(int32_t(ViewMode::Chase));
    Tap(VK_F12);  // the hover hold off
    Stick dive;
    dive.collective = -1.0;
    dive.pitch = -0.6;
    for (int i = 0; i < 30 * 15 && SimHelicopter().wreckState != kWreck; ++i) Step(dive);
    ASSERT_EQ(SimHelicopter().wreckState, kWreck) << "height " << Height();
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_TRUE(Shot("sea_crash.bmp"));
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_TRUE(Shot("sea_crash_later.bmp"));
  }

  // A climbing right turn seen from behind and from the cockpit, with the
  // 2D strip's needles and attitude ball (the console off, as Tab does).
  void ClimbingTurn() {
    holding_ = false;
    gMessageConsole.shown = 0;
    const AreaObject* sock = Object("airbag");
    ASSERT_NE(sock, nullptr);
    SimPlaceHelicopter(1, 1, kStartInFlight, sock->position.x, sock->position.z - 300.0, 100.0,
                       100.0, {0.0, 0.0, 30.0}, {0.0, 0.0, 0.0});
    SimInitViewCamera(int32_t(ViewMode::Chase));
    Tap(VK_F12);  // the hover hold off
    Stick turn;
    turn.collective = 0.8;
    turn.bank = 0.4;
    for (int i = 0; i < 45; ++i) Step(turn);
    turn.bank = 0.0;
    for (int i = 0; i < 15; ++i) Step(turn);
    const SimHelicopterPose p = SimHelicopter();
    EXPECT_GT(std::fabs(p.angles.roll), 0.1) << "banked";
    EXPECT_LT(p.velocity.y, -1.0) << "climbing";
    EXPECT_TRUE(Shot("climbing_turn_chase.bmp"));
    SimSetViewMode(int32_t(ViewMode::Cockpit));
    for (int i = 0; i < 20; ++i) Step(turn);
    EXPECT_TRUE(Shot("climbing_turn_cockpit.bmp"));
    gMessageConsole.shown = 1;
  }

  bool holding_ = false;
  double yaw_ = 0.0, holdX_ = 0.0, holdZ_ = 0.0, height_ = 30.0;
};





// The scenes in one flight: the simulation starts once per run, as in the
// game, so one test holds them all, the area switch last.
TEST_F(SceneryFlight, TheDemoMapThroughTheRealStep) {
  {
    SCOPED_TRACE("base");
    LookAroundTheBase();
  }
  {
    SCOPED_TRACE("forest");
    LookAtAForest();
  }
  {
    SCOPED_TRACE("power line");
    LookAlongAPowerLine();
  }
  {
    SCOPED_TRACE("climbing turn");
    ClimbingTurn();
  }
  {
    SCOPED_TRACE("over-torque");
    OverTorqueInTheInstrumentView();
  }
  {
    SCOPED_TRACE("sea crash");
    DiveIntoTheSea();
  }
  {
    SCOPED_TRACE("area switch");
    CrossIntoAreaZero();
  }
}

}  // namespace
