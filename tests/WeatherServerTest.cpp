/*
 * Checks how weather types are read from a text file and how the chosen type reaches the recorded
 * frame. Each test writes its blocks to weather.txt, loads them into a new WeatherServer, picks a
 * type by name and steps the server. What comes out is read from the server's own fields, from the
 * global sky, from the log, or from the hand-over packet the fixture attaches. A frame is recorded
 * in the order Update, Apply, then the sky's Publish.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "engine/frame/HandOverData.h"
#include "engine/frame/Recorders.h"
#include "engine/render/Lights.h"
#include "platform/Random.h"
#include "tests/TestSupport.h"
#include "tests/WeatherTestSupport.h"
#include "world/sky/Sky.h"
#include "world/weather/Rain.h"
#include "world/weather/WeatherServer.h"

namespace {

// One complete block in the file's format, with CRLF line ends; the body has to bring its own line
// ends.
std::string Block(const std::string& name, const std::string& body) {
  return "weather \"" + name + "\"\r\n" + body + "weatherend\r\n";
}

class WeatherServerTest : public ::testing::Test {
 protected:
  // The packet is attached before ClearHandOverData, which takes no argument and works on the
  // attached one. The globals for weather and rain are put back to 0 because they outlive a single
  // test.
  void SetUp() override {
    OpenLog("test.log", "start");
    ClearResourceLists();
    gWeatherSet = 0;
    gRainCounter = 0;
    gSky.Init();
    server = std::make_unique<WeatherServer>();
    packet = std::make_unique<HandOverData>();
    SetHandOverData(packet.get());
    ClearHandOverData();
  }
  // The packet is detached before its owner goes, so the recorders aren't left pointing at freed
  // memory, and the server goes before the lights it points to are reset.
  void TearDown() override {
    SetHandOverData(nullptr);
    server.reset();
    ResetLights();
    gWeatherSet = 0;
  }
  int Load(const std::string& text) {
    WriteTestFile("weather.txt", text);
    return server->LoadTypes("weather.txt");
  }
  // The search resumes one character after each hit, so overlapping matches would count too: "aa"
  // is found twice in "aaa".
  static int LogCount(const std::string& needle) {
    std::string t = ReadTestFile("test.log");
    int n = 0;
    for (size_t p = t.find(needle); p != std::string::npos; p = t.find(needle, p + 1)) ++n;
    return n;
  }
  ScopedTempDir dir_;
  std::unique_ptr<WeatherServer> server;
  std::unique_ptr<HandOverData> packet;
};

TEST_F(WeatherServerTest, ParsesKeysDefaultsAndComments) {
  // The first line would open a block if the backslash didn't make it a comment. Keys match in
  // either case, as HEAVENTILING shows, and the block names no sun texture, so "sun" further down
  // is the default.
  ASSERT_EQ(Load("\\ comment weather \"Not A Block\"\r\n" +
                 Block("Day Clear", "  suncolor 255 255 255\r\n  sunstrength 0.8\r\n"
                                    "  ambientcolor 10 20 30\r\n  ambientstrength 0.25\r\n"
                                    "  fogcolor 1 2 3\r\n  fogstartdistance 100\r\n"
                                    "  fogenddistance 900\r\n  rainstrength 0.5\r\n"
                                    "  heaventexture \"clouds\"\r\n  HEAVENTILING 2.5\r\n"
                                    "  sunstrength 0.9\r\n  nolens\r\n")),
            1);
  ASSERT_EQ(server->count, 1);
  const WeatherType& t = server->types[0];
  EXPECT_STREQ(t.name, "Day Clear");
  EXPECT_EQ(t.suncolor, 0xFFFFFFu);
  EXPECT_DOUBLE_EQ(t.sunstrength, 0.9);  // the last value wins
  EXPECT_EQ(t.ambientcolor, 0x0A141Eu);
  EXPECT_EQ(t.fogcolor, 0x010203u);
  EXPECT_DOUBLE_EQ(t.fogenddistance, 900.0);
  EXPECT_DOUBLE_EQ(t.HeavenTiling, 2.5);
  EXPECT_STREQ(t.heaventexture, "clouds");
  EXPECT_STREQ(t.suntexture, "sun");
  EXPECT_EQ(t.lens, 0);
  EXPECT_DOUBLE_EQ(t.rainstrength, 0.5);
}

// Each component is limited to 0..255 before the three are packed with red in the high byte.
// Unlimited, a green of 256 would carry into red and give 0x010000 instead of 0x00FF00.
TEST_F(WeatherServerTest, ColourComponentsAreClampedEach) {
  struct Case {
    const char* line;
    uint32_t colour;
  } cases[] = {
      {"300 0 0", 0xFF0000}, {"0 256 0", 0x00FF00}, {"0 0 999", 0x0000FF},
      {"-5 128 -1", 0x008000}, {"255 255 255", 0xFFFFFF}, {"1 2 3", 0x010203},
  };
  std::string text;
  for (const Case& c : cases) text += Block("c", std::string("  suncolor ") + c.line + "\r\n");
  ASSERT_EQ(Load(text), 1);
  // All blocks share the name "c", and each still gets its own slot: a repeated name doesn't
  // replace the earlier type.
  ASSERT_EQ(server->count, int(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(server->types[i].suncolor, cases[i].colour) << cases[i].line;
}

// An end at or before the start becomes start + 1, so the fog range keeps a length above 0: 500
// and 20 give 501. The heaven fog follows the same rule.
TEST_F(WeatherServerTest, FogEndIsKeptBeyondItsStart) {
  struct Case {
    double start, end, expected;
  } cases[] = {{100, 900, 900}, {100, 100, 101}, {500, 20, 501}, {0, 0, 1}};
  std::string text;
  for (const Case& c : cases)
    text += Block("f", "  fogstartdistance " + std::to_string(c.start) + "\r\n  fogenddistance " +
                           std::to_string(c.end) + "\r\n  heavenfogstartdistance " +
                           std::to_string(c.start) + "\r\n  heavenfogenddistance " +
                           std::to_string(c.end) + "\r\n");
  ASSERT_EQ(Load(text), 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_DOUBLE_EQ(server->types[i].fogenddistance, cases[i].expected);
    EXPECT_DOUBLE_EQ(server->types[i].heavenfogenddistance, cases[i].expected);
  }
}

// The list takes 29 types; the block after that is left out and the load still returns 1. A block
// counts once its weatherend is read, so the one cut off by the end of the file adds nothing.
TEST_F(WeatherServerTest, ThirtyBlocksGiveTwentyNineAndAnUnfinishedBlockIsDropped) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += Block("w" + std::to_string(i), "");
  ASSERT_EQ(Load(text), 1);
  EXPECT_EQ(server->count, 29);
  // Puts the list back to empty, so that the kept block can be looked for in slot 0.
  server->count = 0;
  ASSERT_EQ(Load(Block("kept", "") + "weather \"lost\"\r\n  sunstrength 1\r\n"), 1);
  EXPECT_EQ(server->count, 1);
  EXPECT_STREQ(server->types[0].name, "kept");
}

// Overlong strings are shortened rather than refused: 80 characters of name become 55, and 40 of
// texture name become 19. The last block's quote is never closed, so reading it has to stop at the
// end of the text, and it adds no type.
TEST_F(WeatherServerTest, LongNamesAreCutAndAnUnclosedNameEndsAtTheEnd) {
  std::string longName(80, 'x');
  ASSERT_EQ(Load(Block(longName, "  heaventexture \"" + std::string(40, 'h') + "\"\r\n") +
                 "weather \"open"),
            1);
  ASSERT_EQ(server->count, 1);
  EXPECT_EQ(std::string(server->types[0].name), std::string(55, 'x'));
  EXPECT_EQ(std::string(server->types[0].heaventexture), std::string(19, 'h'));
}

// A failed SetWeather returns 0 and leaves gWeatherSet at 0. Names are compared without regard to
// case, so "day clear" finds "Day Clear".
TEST_F(WeatherServerTest, MissingFileFailsAndUnknownNameChangesNothing) {
  EXPECT_EQ(server->LoadTypes("none.txt"), 0);
  ASSERT_EQ(Load(Block("Day Clear", "  sunstrength 0.7\r\n")), 1);
  EXPECT_EQ(server->SetWeather("Night Storm"), 0);
  EXPECT_EQ(gWeatherSet, 0);
  EXPECT_EQ(server->SetWeather("day clear"), 1);
  EXPECT_EQ(gWeatherSet, 1);
  EXPECT_DOUBLE_EQ(server->SunStrength(), 0.7);
}

// From 6 to 22 the sun crosses from x -2500 to 2500 and peaks at 14 with y 2575. Hour 22.0 still
// belongs to the day; just after it, y is fixed at 1250 and x is 2500 * cos((hour - 22) * pi / 8 +
// pi / 2), about -9.8 at 22.01. Hour 0 enters that formula as -22, giving about 1768.
TEST_F(WeatherServerTest, SunVectorOverTheDay) {
  struct Case {
    double hour, x, y, z;
  } cases[] = {
      {6.0, -2500, 75, 2500}, {14.0, 0, 2575, 2500}, {22.0, 2500, 75, 2500},
      {22.01, 2500 * std::cos(0.01 * M_PI / 8 + M_PI / 2), 1250, 2500},
      {0.0, 2500 * std::cos(-22 * M_PI / 8 + M_PI / 2), 1250, 2500},
  };
  for (const Case& c : cases) {
    server->SetTimeOfDay(c.hour);
    EXPECT_NEAR(server->sunVector.x, c.x, 1e-9) << c.hour;
    EXPECT_NEAR(server->sunVector.y, c.y, 1e-9) << c.hour;
    EXPECT_NEAR(server->sunVector.z, c.z, 1e-9) << c.hour;
  }
  // An hour of steps moves the clock by one hour.
  server->SetTimeOfDay(10.0);
  // Steps are in seconds and the clock in hours: 108000 steps of 1/30 s make 3600 s. No weather is
  // set here, so the clock runs without one.
  for (int i = 0; i < 30 * 3600; ++i) server->Update(1.0 / 30.0);
  EXPECT_NEAR(server->clock, 11.0, 1e-6);
}

// What a change of weather does to the recorded frame: the new type's
// values from the first step after the change, tint clamped per channel.
TEST_F(WeatherServerTest, WeatherTransitionTable) {
  // The expected tint is sun colour times strength plus ambient colour times strength, per
  // channel. Night Fog's red is 120 * 0.1 + 40 * 0.3 = 24 = 0x18, its blue 20 + 33 = 53 = 0x35.
  // Day Clear's red comes to 229.5 + 100 and stops at 255.
  ASSERT_EQ(Load(Block("Day Clear", "  suncolor 255 250 240\r\n  sunstrength 0.9\r\n"
                                    "  ambientcolor 200 200 200\r\n  ambientstrength 0.5\r\n"
                                    "  fogcolor 160 185 210\r\n  fogstartdistance 1500\r\n"
                                    "  fogenddistance 5000\r\n  HeavenTiling 1\r\n"
                                    "  heavenfogcolor 1 2 3\r\n  heavenfogstartdistance 10\r\n"
                                    "  heavenfogenddistance 20\r\n") +
                 Block("Night Fog", "  suncolor 120 130 200\r\n  sunstrength 0.1\r\n"
                                    "  ambientcolor 40 50 110\r\n  ambientstrength 0.3\r\n"
                                    "  fogcolor 40 45 60\r\n  fogstartdistance 20\r\n"
                                    "  fogenddistance 400\r\n  HeavenTiling 2\r\n"
                                    "  heavenfogcolor 4 5 6\r\n  heavenfogstartdistance 30\r\n"
                                    "  heavenfogenddistance 40\r\n")),
            1);
  struct Row {
    const char* weather;  // null: no change this step
    double fogStart, fogEnd;
    uint32_t fogColour, tint;
    double sunStrength, tiling, heavenFogEnd;
  } rows[] = {
      {"Day Clear", 1500, 5000, 0xA0B9D2, 0xFFFFFF, 0.9, 1, 20},
      {nullptr, 1500, 5000, 0xA0B9D2, 0xFFFFFF, 0.9, 1, 20},
      {"Night Fog", 20, 400, 0x282D3C, 0x181C35, 0.1, 2, 40},
      {nullptr, 20, 400, 0x282D3C, 0x181C35, 0.1, 2, 40},
      {"Day Clear", 1500, 5000, 0xA0B9D2, 0xFFFFFF, 0.9, 1, 20},
  };
  for (const Row& r : rows) {
    if (r.weather) ASSERT_EQ(server->SetWeather(r.weather), 1);
    // The packet is emptied before each step, so a row without a change passes only if the values
    // are recorded anew every frame.
    ClearHandOverData();
    server->Update(1.0 / 30.0);
    server->Apply();
    gSky.Publish();
    EXPECT_EQ(packet->fog.set, 1u);
    EXPECT_DOUBLE_EQ(packet->fog.start, r.fogStart);
    EXPECT_DOUBLE_EQ(packet->fog.end, r.fogEnd);
    EXPECT_EQ(packet->fog.colour, r.fogColour);
    EXPECT_EQ(packet->landscapeTint, r.tint);
    EXPECT_EQ(packet->sun.light, server->sunLight);
    EXPECT_EQ(packet->ambient.light, server->ambientLight);
    EXPECT_EQ(packet->sky.set, 1u);
    EXPECT_DOUBLE_EQ(packet->sky.sunStrength, r.sunStrength);
    EXPECT_DOUBLE_EQ(packet->sky.heavenTiling, r.tiling);
    EXPECT_DOUBLE_EQ(packet->sky.heavenFogEnd, r.heavenFogEnd);
  }
}

// With no type chosen, Update returns 0 and Apply leaves fog and sun unset in the packet.
TEST_F(WeatherServerTest, NothingIsRecordedBeforeAWeatherIsSet) {
  EXPECT_EQ(server->Update(1.0 / 30.0), 0);
  server->Apply();
  EXPECT_EQ(packet->fog.set, 0u);
  EXPECT_EQ(packet->sun.set, 0u);
}

// Constructing the server puts its sun and ambient lights in the off list and none in the on list.
// The off count looks for these two by address, so other lights waiting there don't disturb it.
TEST_F(WeatherServerTest, LightsComeFromTheRenderersLists) {
  int on = 0, off = 0;
  for (Light* l = gLightsOn; l; l = l->next) ++on;
  for (Light* l = gLightsOff; l; l = l->next)
    off += (l == server->sunLight || l == server->ambientLight) ? 1 : 0;
  EXPECT_EQ(on, 0);
  EXPECT_EQ(off, 2);
}

// The texture can't be found, so every lookup would log a line. One line after ten steps shows
// that a failed lookup isn't repeated each step.
TEST_F(WeatherServerTest, SkyTexturesAreLookedUpOncePerWeather) {
  ASSERT_EQ(Load(Block("Day Clear", "  heaventexture \"nosuch\"\r\n")), 1);
  ASSERT_EQ(server->SetWeather("Day Clear"), 1);
  for (int i = 0; i < 10; ++i) server->Update(1.0 / 30.0);
  EXPECT_EQ(LogCount("couldn\xB4t load heaventexture nosuch"), 1);
}

TEST_F(WeatherServerTest, LensFlareFollowsTheSwitchAndTheType) {
  ASSERT_EQ(Load(Block("lens", "") + Block("nolens", "  nolens\r\n")), 1);
  struct Case {
    const char* weather;
    int lensSwitch;
    bool flare;
  } cases[] = {{"lens", 1, true}, {"lens", 0, false}, {"nolens", 1, false}, {"nolens", 0, false}};
  // Both the switch and the type must allow the flare. The first case turns the flag on, so the
  // second also shows that Update clears it again.
  for (const Case& c : cases) {
    server->SetWeather(c.weather);
    server->lensFlareSwitch = c.lensSwitch;
    server->Update(1.0 / 30.0);
    EXPECT_EQ((gSky.flags & kSkyLensFlare) != 0, c.flare) << c.weather << c.lensSwitch;
  }
}

// Rain drops are world objects, so the test needs an object grid to find them in. The server is
// given pointers to the local eye, velocity and angles, which must outlive the updates.
TEST_F(WeatherServerTest, RainSheetEveryOtherStepOnlyWhenItRains) {
  ScopedObjectGrid grid;
  Vec3 eye{5000, -100, 5000}, velocity{0, 0, 0};
  Angles look{0.3, 0.1, 0};
  server->eye = {&eye, &velocity, &look};
  ASSERT_EQ(Load(Block("dry", "") + Block("wet", "  rainstrength 1\r\n")), 1);
  server->SetWeather("dry");
  for (int i = 0; i < 4; ++i) server->Update(1.0 / 30.0);
  EXPECT_EQ(gRainCounter, 0);
  EXPECT_TRUE(DynamicObjects<RainDrop>(grid.grid).empty());
  server->SetWeather("wet");
  int made = 0;
  // Six steps at one sheet every other step leave three sheets in the grid; nothing here removes
  // them in between.
  for (int i = 0; i < 6; ++i) {
    server->Update(1.0 / 30.0);
    made = int(DynamicObjects<RainDrop>(grid.grid).size());
  }
  EXPECT_EQ(made, 3);
}

// Seeding again with 7 repeats the same draw. It's turned into a fraction from 0 to 0.999 and used
// for both ranges, so the two results move together (r2 is 100 + 10 * r1) and neither reaches its
// upper bound.
TEST_F(WeatherServerTest, RandomBetweenUsesOneDrawForBoth) {
  SRand(7);
  int draw = Rand() % 1000;
  SRand(7);
  double r1 = 0, r2 = 0;
  server->RandomBetween(0, 10, 100, 200, &r1, &r2);
  EXPECT_DOUBLE_EQ(r1, 10 * draw * 0.001);
  EXPECT_DOUBLE_EQ(r2, 100 + 100 * draw * 0.001);
}

}  // namespace
