/*
 * Feeds the generated demo weather text to a WeatherServer, then selects the 24 pairings of time
 * of day and kind by name and checks the fog, rain, lightning and landscape tint that result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Lights.h"
#include "tests/TestSupport.h"
#include "tools/DemoSky.h"
#include "world/weather/WeatherServer.h"

namespace {

TEST(DemoWeather, AllTwentyFourTypesWithinTheirRanges) {
  ScopedTempDir dir;
  OpenLog("test.log", "start");
  WriteTestFile("weather.txt", BuildWeatherText());
  auto server = std::make_unique<WeatherServer>();
  ASSERT_EQ(server->LoadTypes("weather.txt"), 1);
  ASSERT_EQ(server->count, 24);
  const char* const times[] = {"Morning", "Day", "Evening", "Night"};
  const char* const kinds[] = {"Clear", "OverCast", "Fog", "Rain", "Thunder", "Storm"};
  for (const char* t : times)
    for (const char* k : kinds) {
      std::string name = std::string(t) + " " + k;
      ASSERT_EQ(server->SetWeather(name.c_str()), 1) << name;
      const WeatherType& w = server->current;
      EXPECT_LE(w.fogenddistance, 5000.0) << name;
      EXPECT_GT(w.fogenddistance, w.fogstartdistance) << name;
      // strcmp gives 0 on a match, so wet is true for the last three kinds. Those need rain above
      // zero; the others need exactly no lightning as well.
      bool wet = !std::strcmp(k, "Rain") || !std::strcmp(k, "Thunder") || !std::strcmp(k, "Storm");
      EXPECT_EQ(w.rainstrength > 0, wet) << name;
      if (!wet) EXPECT_EQ(w.lightningstrength, 0.0) << name;
      uint32_t tint = LandscapeTint(w);
      // Red sits in the high byte, then green, then blue: 0x0A1432 gives 10, 20 and 50, which
      // passes the night test because 50 > 10 + 20.
      int r = int(tint >> 16), g = int((tint >> 8) & 0xFF), b = int(tint & 0xFF);
      if (!std::strcmp(t, "Night")) {
        EXPECT_GT(b, r + 20) << name;  // dark blue
        EXPECT_LT(b, 120) << name;
      } else if (!std::strcmp(t, "Day")) {
        EXPECT_GE(std::min(r, std::min(g, b)), 200) << name;  // near white
      }
    }
  server.reset();
  ResetLights();
}

}  // namespace
