// What moves in the demo world, seen through the real step and the real
// render side from a hovering helicopter: the people of a mission's site,
// swimmers in the sea, the rocking ships, the traffic and the sinking
// vessel. Each scene is saved as a screenshot (into KVL2_LOOK_SHOTS when it
// is set, else the test's own folder).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/frame/FrameMailbox.h"
#include "engine/mesh/Mesh.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"
#include "heli/camera/ViewCamera.h"
#include "mission/core/MissionState.h"
#include "mission/objects/ObjectFactories.h"
#include "mission/objects/ObjectHooks.h"
#include "mission/objects/RoadVehicle.h"
#include "mission/objects/Ship.h"
#include "mission/people/Bystanders.h"
#include "tests/SimulationTestSupport.h"
#include "world/areas/Area.h"
#include "world/areas/AreaServer.h"
#include "world/effects/Effects.h"
#include "world/objects/ObjectGrid.h"
#include "world/scenery/Primitives.h"
#include "world/weather/WeatherServer.h"

namespace {

class SceneFlight : public SimulationFixture {
 protected:
  void SetUp() override {
    delete gWeatherServer;
    gWeatherServer = nullptr;
    // The mission classes bound as the game binds them.
    gMakeSpecialObject = MakeSceneShip;
    gMakeCar = MakeTrafficCar;
    gSinkingHookPoint = [] { return SimHelicopter().position; };
    SimulationFixture::SetUp();
  }
  void TearDown() override {
    gMakeSpecialObject = nullptr;
    gMakeCar = nullptr;
    gSinkingHookPoint = [] { return Vec3{-1.0e9, 0.0, -1.0e9}; };
  }
  void StartMissionAt(int index, int startPosition) {
    MissionRequest request;
    request.missionIndex = index;
    request.physicsMode = 0;
    request.timeOfDay = 1;
    request.weather = 0;
    request.startPosition = startPosition;
    MissionDefinition* mission = PrepareMission(&request);
    ASSERT_NE(mission, nullptr);
    ASSERT_EQ(StartMission(request, mission), 1);
    for (int id = kCrewCollective; id <= kCrewCyclicBank; ++id)
      gCrewKeys->bindings[id].kind = InputBindingKind::Empty;
    gPilotControls.collectiveFromKeys = gPilotControls.pedalFromKeys = 0;
    gPilotControls.pitchFromKeys = gPilotControls.bankFromKeys = 0;
  }
  template <typename T>
  static std::vector<T*> Find() {
    std::vector<T*> found;
    if (!gObjectGrid) return found;
    for (int ix = 0; ix < kGridCells; ++ix)
      for (int iz = 0; iz < kGridCells; ++iz)
        for (WorldObject* o = gObjectGrid->Cell(ix, iz).dynamicList; o; o = o->nextInCell)
          if (auto* t = dynamic_cast<T*>(o)) found.push_back(t);
    return found;
  }
  // Hovering at the place with the nose toward the look point, the chase
  // camera cut behind it.
  void HoverLookingAt(double x, double z, double height, double lookX, double lookZ) {
    yaw_ = std::atan2(lookX - x, lookZ - z);
    holdX_ = x, holdZ_ = z, height_ = height;
    holding_ = true;
    SimPlaceHelicopter(0, 0, kStartInFlight, x, z, height, 100.0, kZeroVector, {yaw_, 0.0, 0.0});
    SimInitViewCamera(int32_t(ViewMode::Chase));
    for (int i = 0; i < 45; ++i) Step(Hold());
  }
  // Looking at an object from a distance back along a direction, the nose
  // turned a little to the right so the helicopter does not hide it.
  void HoverBeside(const Vec3& at, double distance, double height, double direction) {
    const double x = at.x - distance * std::sin(direction), z = at.z - distance * std::cos(direction);
    const double aside = std::atan2(at.x - x, at.z - z) + 0.3;
    HoverLookingAt(x, z, height, x + std::sin(aside), z + std::cos(aside));
  }
  Stick Hold() const {
    if (!holding_) return Stick{};
    return HoverHoldStick(holdX_, holdZ_, height_, yaw_);
  }
  void Hover(int steps) {
    for (int i = 0; i < steps && !HasFatalFailure(); ++i) Step(Hold());
  }
  // The last step's packet drawn as the render thread draws it and saved.
  bool Shot(const std::string& name) {
    bool saved = DrawAndSaveFrame("KVL2_LOOK_SHOTS", name);
    for (int i = 0; i < 3 && !saved; ++i) {
      Step(Hold());
      saved = DrawAndSaveFrame("KVL2_LOOK_SHOTS", name);
    }
    return saved;
  }

  bool holding_ = false;
  double yaw_ = 0.0, holdX_ = 0.0, holdZ_ = 0.0, height_ = 30.0;
};

// The fallen climber's site: the victim lying, his companion kneeling and
// the spectators walking about, seen twice five seconds apart.
TEST_F(SceneFlight, TheClimbersSiteWithItsPeopleAtWork) {
  StartMissionAt(0, 2);
  if (HasFatalFailure()) return;
  std::vector<Spectator*> spectators = Find<Spectator>();
  ASSERT_EQ(spectators.size(), 3u);
  HoverBeside(gMission.site, 45.0, 12.0, 0.5);
  std::vector<Vec3> before;
  for (Spectator* s : spectators) before.push_back(s->position);
  EXPECT_TRUE(Shot("people_site_1.bmp"));
  Hover(150);
  EXPECT_TRUE(Shot("people_site_2.bmp"));
  int walked = 0;
  for (size_t i = 0; i < spectators.size(); ++i)
    walked += std::hypot(spectators[i]->position.x - before[i].x,
                         spectators[i]->position.z - before[i].z) > 1.0;
  EXPECT_EQ(walked, 3);
  // Close by a spectator and the kneeling companion.
  HoverBeside(spectators[0]->position, 14.0, 5.0, 0.5);
  EXPECT_TRUE(Shot("people_spectator_close.bmp"));
  std::vector<StaticPerson*> companion = Find<StaticPerson>();
  ASSERT_EQ(companion.size(), 1u);
  HoverBeside(companion[0]->position, 14.0, 5.0, 0.5);
  EXPECT_TRUE(Shot("people_companion_close.bmp"));
}

// The exhausted swimmer, then in the next mission the men overboard:
// swimmers in the sea with rings around them.
TEST_F(SceneFlight, SwimmersInTheSeaWithRings) {
  StartMissionAt(10, 2);
  if (HasFatalFailure()) return;
  std::vector<Victim*> swimmer = Find<Victim>();
  ASSERT_EQ(swimmer.size(), 1u);
  HoverBeside(swimmer[0]->position, 30.0, 12.0, 0.3);
  EXPECT_TRUE(Shot("people_swimmer.bmp"));
  StartMissionAt(5, 2);
  if (HasFatalFailure()) return;
  std::vector<Victim*> victims = Find<Victim>();
  ASSERT_EQ(victims.size(), 2u);
  const Vec3 a = victims[0]->position, b = victims[1]->position;
  const Vec3 middle{(a.x + b.x) / 2, 0.0, (a.z + b.z) / 2};
  HoverBeside(middle, 35.0 + std::hypot(a.x - b.x, a.z - b.z) / 2, 12.0, 0.3);
  int rings = 0;
  for (Particle* p : Find<Particle>())
    rings += std::hypot(p->position.x - a.x, p->position.z - a.z) < 2.0 ||
             std::hypot(p->position.x - b.x, p->position.z - b.z) < 2.0;
  EXPECT_GT(rings, 0);
  EXPECT_TRUE(Shot("people_swimmers.bmp"));
}

// The harbour coaster and the helideck ship rock where they lie; a car of
// the traffic on its road.
TEST_F(SceneFlight, ShipsRockAndTrafficDrives) {
  StartFlight(0);
  if (HasFatalFailure()) return;
  std::vector<Ship*> ships = Find<Ship>();
  ASSERT_EQ(ships.size(), 2u);
  for (size_t k = 0; k < ships.size(); ++k) {
    Ship* s = ships[k];
    // From the side toward the area's middle, outside the band by the
    // area's edge where the mission forces a time jump (the harbour lies
    // in it).
    const double toMiddle = std::atan2(kAreaCentre - s->position.x, kAreaCentre - s->position.z);
    double back = 2.5 * GetMeshRadius(s->mesh) + 30.0;
    auto edge = [&](double d) {
      return 10240.0 - std::fmax(std::fabs(s->position.x + d * std::sin(toMiddle) - kAreaCentre),
                                 std::fabs(s->position.z + d * std::cos(toMiddle) - kAreaCentre));
    };
    while (edge(back) < 2600.0) back += 10.0;
    HoverBeside(s->position, -back, 20.0, toMiddle);
    const double roll = s->angles.roll;
    EXPECT_TRUE(Shot("ship_" + std::to_string(k) + "_1.bmp"));
    Hover(60);
    EXPECT_TRUE(Shot("ship_" + std::to_string(k) + "_2.bmp"));
    EXPECT_NE(s->angles.roll, roll) << "ship " << k << " rocks";
  }
  std::vector<Car*> cars = Find<Car>();
  ASSERT_GE(cars.size(), 1u);
  Car* car = cars[0];
  HoverBeside(car->position, 40.0, 15.0, car->angles.yaw + 1.5707963267948966);
  const Vec3 from = car->position;
  EXPECT_TRUE(Shot("traffic_1.bmp"));
  Hover(30);
  EXPECT_TRUE(Shot("traffic_2.bmp"));
  EXPECT_GT(std::hypot(car->position.x - from.x, car->position.z - from.z), 1.0);
}

// The inspection's vessel goes down while the helicopter hovers beside it:
// at the start and 30 s later.
TEST_F(SceneFlight, TheVesselInDistressGoesDownBesideTheHelicopter) {
  StartMissionAt(6, 2);
  if (HasFatalFailure()) return;
  std::vector<SinkingShip*> vessels = Find<SinkingShip>();
  ASSERT_EQ(vessels.size(), 1u);
  SinkingShip* v = vessels[0];
  HoverBeside(v->position, 45.0, 12.0, v->angles.yaw + 1.2);
  const double y0 = v->position.y;
  EXPECT_TRUE(Shot("vessel_start.bmp"));
  // The hover drifts in 30 s: placed again for the second look, the
  // placement's own steps counted in the 30 s.
  Hover(30 * 30 - 45);
  HoverBeside(v->position, 45.0, 12.0, v->angles.yaw + 1.2);
  EXPECT_TRUE(Shot("vessel_30s.bmp"));
  // 30 s of its 180 s for the model's height above the origin.
  const double height = -GetMeshBoundsMin(v->mesh)[1];
  EXPECT_NEAR(v->position.y - y0, height * 30.0 / 180.0, 0.05 * height);
}

}  // namespace
