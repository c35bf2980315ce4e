// The demo helicopter and its helideck ship read back through the game's own
// readers: every mesh the helicopter loads is there, its collision models
// load, and the deck lock holds it on the ship's deck while the ship sails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "engine/mesh/Mesh.h"
#include "engine/texture/Texture.h"
#include "heli/flight/FlightModel.h"
#include "heli/flight/WorldSegment.h"
#include "heli/helicopter/Helicopter.h"
#include "heli/helicopter/HelicopterResources.h"
#include "tests/FlightModelTestSupport.h"
#include "tests/RendererTestSupport.h"
#include "tests/TestSupport.h"
#include "tools/DemoHelicopter.h"
#include "tools/DemoRescueDevices.h"
#include "tools/DemoMeshes.h"
#include "tools/DemoSky.h"
#include "world/collision/CollisionModel.h"
#include "world/collision/CollisionSystem.h"
#include "world/objects/ObjectGrid.h"
#include "world/objects/WorldObject.h"

namespace {

class DemoHelicopterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(render_.ok, 1);
    OpenLog("test.log", "start");
    std::string error;
    ASSERT_TRUE(GenerateDemoMeshes(".", error)) << error;
    ASSERT_TRUE(GenerateDemoSky(".", error)) << error;
    ASSERT_TRUE(GenerateDemoHelicopter(".", error)) << error;
    ASSERT_TRUE(GenerateDemoRescueDevices(".", error)) << error;  // the hoist cable's
    ResetCollisionModels();
    SetMeshPath("models\\", 0);
    SetTexturePath("textures\\", 0);
    ClearResourceLists();
    ASSERT_EQ(LoadMeshList(kMeshListFile), 1);
    ASSERT_EQ(LoadTextureList(kTextureListFile), 1);
    SetCollisionModelPath("models\\", 0);
  }
  void TearDown() override {
    gObjectGrid = nullptr;
    ClearResourceLists();
    ResetCollisionModels();
  }
  static std::string LogText() { return ReadTestFile("test.log"); }

  ScopedTempDir dir_;
  ScopedRenderer render_;
};

TEST_F(DemoHelicopterTest, EveryMeshAndTextureOfTheHelicopterLoads) {
  for (int i = 0; i < kDemoHelicopterMeshFileCount; ++i) {
    std::unique_ptr<Mesh> mesh(LoadMesh(kDemoHelicopterMeshFiles[i]));
    EXPECT_NE(mesh, nullptr) << kDemoHelicopterMeshFiles[i];
  }
  ForgetReportedHelicopterMeshes();
  {
    Helicopter heli;
    EXPECT_NE(heli.bodyMesh, nullptr);
    EXPECT_NE(heli.bodyCollision->model, nullptr);
    EXPECT_NE(heli.rotorCollision->model, nullptr);
    for (const LandingGearUnit& u : heli.gear) {
      EXPECT_NE(u.strutMesh, nullptr);
      EXPECT_NE(u.wheelModel, nullptr);
    }
    for (CollisionModel* m : gHelicopterResources.breakUpModels) EXPECT_NE(m, nullptr);
    for (TextureRecord* t : {heli.rotorDiscTexture, heli.tailDiscTexture, heli.shadowTexture,
                             gHelicopterResources.rotorBottom, gHelicopterResources.waterRing})
      EXPECT_NE(t, nullptr);
  }
  const std::string log = LogText();
  EXPECT_EQ(log.find("Helicopter mesh missing"), std::string::npos) << log;
  EXPECT_EQ(log.find("error loading heli"), std::string::npos) << log;
  EXPECT_EQ(log.find("not found in texturelist"), std::string::npos) << log;
}

TEST_F(DemoHelicopterTest, TheShipsDeckStopsASegmentAtDeckHeight) {
  ASSERT_NE(FindMesh("ship_helideck"), nullptr);
  CollisionModel* model = LoadCollisionModel("ship_helideck_col.bsp");
  ASSERT_NE(model, nullptr);
  CollisionResult r;
  ASSERT_EQ(SegmentVsModel({0.3, -20, -14.2}, {0.3, 5, -14.2}, model, kIdentityTransform,
                           kIdentityTransform, &r),
            1);
  EXPECT_NEAR(r.contactPoint.y, -kDemoHelideckHeight - 0.05, 1e-6);
  delete model;
}

// The ship gets under way and sails at 2 m/s with the helicopter locked on
// its deck: the helicopter rides along on the real segment queries against
// the ship's collision body, which report the deck's motion.
TEST_F(DemoHelicopterTest, DeckLockHoldsTheHelicopterOnTheSailingShip) {
  ObjectGrid grid;
  gObjectGrid = &grid;
  CollisionModel* model = LoadCollisionModel("ship_helideck_col.bsp");
  ASSERT_NE(model, nullptr);
  auto* ship = new WorldObject();
  ship->body = new CollisionBody(ship, model);
  // The helideck's middle (ship z -14) over world (1000, 1000).
  ship->position = {1000.0, 0.0, 1014.0};
  ship->UpdateMatrix();
  grid.Add(ship, 1);

  FlightHarness h(Scenario("mode 3\nground sea\nbrakes 1\nstart 0 " +
                           std::to_string(kDemoHelideckHeight + 2.5) + "\n"));
  // Over the deck, not the origin of the stub world.
  gFlightModel.position.x = 1000.0;
  gFlightModel.position.y = 1000.0;
  gFlightWorld.querySegment = QueryWorldSegment;
  SetWorldSegmentSelf(nullptr);

  h.Run(90);
  ASSERT_EQ(gFlightModel.onObject, 1);
  for (const GearLeg& g : gFlightModel.model.legs) ASSERT_GT(g.compression, 0.0);
  h.Tap(kActionDeckLock);
  h.Step();
  ASSERT_EQ(gFlightModel.deckLockEngaged, 1);

  const double speed = 2.0;  // m/s forward, along world z, reached in 20 s
  const double start = gFlightModel.position.x - ship->position.z;
  double pitchSwing = 0.0;
  for (int i = 0; i < 30 * 30; ++i) {
    const double v = std::min(speed, 0.1 * i / 30.0);
    ship->velocity = {0.0, 0.0, v / 30.0};
    ship->position.z += v / 30.0;
    ship->UpdateMatrix();
    grid.Rebin(ship);
    h.Step();
    pitchSwing = std::max(pitchSwing, std::fabs(gFlightModel.pitch - 0.027));
  }
  EXPECT_LT(pitchSwing, 0.1) << "it stays on its wheels, not tipped back";
  EXPECT_EQ(gFlightModel.deckLockEngaged, 1);
  EXPECT_NEAR(gFlightModel.position.x - ship->position.z, start, 1.0)
      << "the helicopter keeps its place on the deck";
  EXPECT_NEAR(gFlightModel.velocity.x, speed, 0.3);
  EXPECT_EQ(gFlightModel.onObject, 1);
  delete model;
  gObjectGrid = nullptr;
}

}  // namespace
