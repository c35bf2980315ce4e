/*
 * Exercises the sky's settings without drawing: range limits, failed texture loads, and the trip
 * from the simulation's sky through a hand-over packet to gRenderSky. Publish writes into the
 * packet that is set at that moment, and the registered setSky hook later carries it to the render
 * side, so the packet must be set and cleared before publishing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "engine/frame/HandOverData.h"
#include "engine/frame/PacketDraw.h"
#include "engine/frame/Recorders.h"
#include "tests/TestSupport.h"
#include "world/sky/Sky.h"

namespace {

class SkyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenLog("test.log", "start");
    ClearResourceLists();
    sky.Init();
  }
  ScopedTempDir dir_;
  Sky sky{};
};

// Factor and sun strength are held to 0..1 and detail to 0..4. The middle row shows that values
// inside the range pass unchanged.
TEST_F(SkyTest, SettersClamp) {
  struct Case {
    double factor, factorKept;
    int detail, detailKept;
    double sun, sunKept;
  } cases[] = {{-1, 0, 7, 4, 1.5, 1.0}, {0.3, 0.3, 2, 2, 0.3, 0.3}, {2, 1, -5, 0, -1, 0}};
  for (const Case& c : cases) {
    sky.SetTerrainFactor(c.factor);
    sky.SetTerrainDetail(c.detail);
    sky.SetSunStrength(c.sun);
    EXPECT_DOUBLE_EQ(sky.terrainFactor, c.factorKept);
    EXPECT_EQ(sky.terrainDetail, c.detailKept);
    EXPECT_DOUBLE_EQ(sky.sunStrength, c.sunKept);
  }
  sky.SetFlags(kSkyLandscape | kSkySun);
  sky.ClearFlags(kSkySun);
  EXPECT_EQ(sky.flags, uint32_t(kSkyLandscape));
}

TEST_F(SkyTest, MissingTexturesLogAndLeaveTheFlags) {
  EXPECT_EQ(sky.LoadHeavenTexture("sky"), 0);
  EXPECT_EQ(sky.LoadSunTexture("sun"), 0);
  EXPECT_EQ(sky.LoadLensTextures("lens1", "lens2", "lens3", "lens4"), 0);
  EXPECT_EQ(sky.flags, 0u);
  std::string log = ReadTestFile("test.log");
  // The accent is one Latin-1 byte, 0xB4. The hex escape ends before the t, which is no hex digit.
  EXPECT_NE(log.find("couldn\xB4t load heaventexture sky"), std::string::npos);
  EXPECT_NE(log.find("couldn\xB4t load suntexture sun"), std::string::npos);
}

// The render side draws from the packet's copy: later changes of the
// simulation's sky do not reach a packet already recorded.
TEST_F(SkyTest, PacketCarriesASnapshotToTheRenderSide) {
  auto packet = std::make_unique<HandOverData>();
  SetHandOverData(packet.get());
  ClearHandOverData();
  EXPECT_EQ(packet->sky.set, 0u);
  sky.SetFlags(kSkyHeavenDome | kSkySun);
  sky.SetSunVector(1, 2, 3);
  sky.SetHeavenFog(10, 20, 0x123456);
  sky.SetSunStrength(0.75);
  sky.Publish();
  // Set after Publish, so neither 9 nor 0.1 may appear below: the packet still gives 2.0 and 0.75.
  sky.SetSunVector(9, 9, 9);
  sky.SetSunStrength(0.1);
  SetHandOverData(nullptr);
  ASSERT_EQ(packet->sky.set, 1u);
  EXPECT_DOUBLE_EQ(packet->sky.sunVector.y, 2.0);

  // RegisterSkyHooks fills a global table, so the old one is kept and put back once setSky has
  // run.
  PacketWorldHooks saved = gPacketWorldHooks;
  RegisterSkyHooks();
  ASSERT_NE(gPacketWorldHooks.setSky, nullptr);
  gRenderSky.Init();
  gPacketWorldHooks.setSky(&packet->sky);
  gPacketWorldHooks = saved;
  EXPECT_EQ(gRenderSky.flags, uint32_t(kSkyHeavenDome | kSkySun));
  EXPECT_DOUBLE_EQ(gRenderSky.sunStrength, 0.75);
  EXPECT_DOUBLE_EQ(gRenderSky.sunVector.z, 3.0);
  EXPECT_DOUBLE_EQ(gRenderSky.heavenFogEnd, 20.0);
  EXPECT_EQ(gRenderSky.heavenFogColour, 0x123456u);
  gRenderSky.Init();
}

}  // namespace
