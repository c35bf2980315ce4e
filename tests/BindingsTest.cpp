#include <gtest/gtest.h>

#include <memory>

#include "app/Bindings.h"
#include "world/poles/Poles.h"
#include "world/trees/TreeManager.h"
#include "world/weather/WeatherServer.h"

namespace {

// The binding must hand the weather of the moment to the trees and the
// wires; unbound, they stay at full daylight whatever the weather.
TEST(BindingsTest, TreesAndWiresFollowTheWeather) {
  auto server = std::make_unique<WeatherServer>();
  WeatherServer* oldServer = gWeatherServer;
  auto oldTrees = gTreeLighting;
  auto oldWires = gPoleWireBrightness;
  gWeatherServer = server.get();
  server->current.sunstrength = 0.25;
  server->current.ambientstrength = 0.1;
  server->current.ambientcolor = 0x102030;
  server->current.suncolor = 0x405060;
  server->sunVector = Vec3{0.0, -0.5, 1.0};
  gSceneBrightness = 0.3;

  BindSimulationServices();
  TreeLighting l = gTreeLighting();
  EXPECT_DOUBLE_EQ(l.sunStrength, 0.25);
  EXPECT_DOUBLE_EQ(l.sunStrengthFactor, 0.25);
  EXPECT_DOUBLE_EQ(l.ambientStrength, 0.1);
  EXPECT_EQ(l.ambientColour, 0x102030u);
  EXPECT_EQ(l.sunColour, 0x405060u);
  EXPECT_DOUBLE_EQ(l.sunDirection.z, 1.0);
  EXPECT_DOUBLE_EQ(gPoleWireBrightness(), 0.3);

  // Without a weather server (tools, tests) the trees keep the defaults.
  gWeatherServer = nullptr;
  EXPECT_DOUBLE_EQ(gTreeLighting().sunStrength, TreeLighting().sunStrength);

  gWeatherServer = oldServer;
  gTreeLighting = oldTrees;
  gPoleWireBrightness = oldWires;
}

}  // namespace
