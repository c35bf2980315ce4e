// The flight axes from the control settings onto the crew keys, and through
// them into the flight model.
#include <gtest/gtest.h>

#include "engine/language/Language.h"
#include "heli/flight/FlightAxes.h"
#include "heli/flight/FlightModel.h"
#include "tests/FlightModelTestSupport.h"
#include "tests/InputTestSupport.h"

namespace {

TEST(FlightAxes, SettingsGiveTheSourceForEverySourceAndInversion) {
  const struct {
    int axis;
    int32_t source, invert, physicsMode;
    int32_t kind, value;
  } cases[] = {
      {0, 0, 0, 0, kFlightAxisKeys, 1},   // arcade: the collective's keys swapped
      {0, 0, 1, 0, kFlightAxisKeys, 0},
      {0, 0, 0, 1, kFlightAxisKeys, 0},   // realistic: A is plus
      {1, 0, 0, 0, kFlightAxisKeys, 0},   // only the collective swaps
      {2, 0, 1, 1, kFlightAxisKeys, 1},
      {0, 3, 0, 1, kFlightAxisStick, 3},  // joystick 1 Z
      {1, 4, 0, 1, kFlightAxisStick, 4},  // joystick 1 R
      {2, 1, 1, 1, kFlightAxisStick, 13},
      {3, 4, 1, 1, kFlightAxisStick, 16},
      {2, 5, 0, 1, kFlightAxisStick, 7},  // joystick 2 X
      {2, 5, 1, 1, kFlightAxisStick, 17},
      {3, 8, 0, 1, kFlightAxisStick, 10},
      {3, 8, 1, 1, kFlightAxisStick, 20},
      {3, 9, 0, 1, kFlightAxisMouse, 1},
      {3, 9, 1, 1, kFlightAxisMouse, 3},
      {2, 10, 0, 1, kFlightAxisMouse, 2},
      {2, 10, 1, 1, kFlightAxisMouse, 4},  // mouse Y inverted
  };
  for (const auto& c : cases) {
    const FlightAxisSource s = FlightAxisFromSettings(c.axis, c.source, c.invert, c.physicsMode);
    EXPECT_EQ(s.kind, c.kind) << c.axis << " " << c.source << " " << c.invert;
    EXPECT_EQ(s.value, c.value) << c.axis << " " << c.source << " " << c.invert;
  }
}

TEST(FlightAxes, BindingTablesForKeysMouseAndSticks) {
  InputLayerScope input;
  InputMap* map = CreateInputMap(1);
  ASSERT_NE(map, nullptr);
  const int savedLanguage = gLanguageIndex;
  const struct {
    int language;
    FlightAxisSource collective, pedal, pitch, bank;
    // per axis: minus key, plus key, stick axis, mouse axis
    uint16_t want[4][4];
    uint8_t keys[4];
  } cases[] = {
      {0,
       {kFlightAxisKeys, 0}, {kFlightAxisKeys, 0}, {kFlightAxisKeys, 0}, {kFlightAxisKeys, 0},
       {{0x5A, 0x41, 0, 0}, {0x58, 0x43, 0, 0}, {0x26, 0x28, 0, 0}, {0x25, 0x27, 0, 0}},
       {1, 1, 1, 1}},
      {2,  // German: Y for Z
       {kFlightAxisKeys, 1}, {kFlightAxisKeys, 1}, {kFlightAxisKeys, 0}, {kFlightAxisKeys, 1},
       {{0x41, 0x59, 0, 0}, {0x43, 0x58, 0, 0}, {0x26, 0x28, 0, 0}, {0x27, 0x25, 0, 0}},
       {1, 1, 1, 1}},
      {0,
       {kFlightAxisStick, 3}, {kFlightAxisStick, 4}, {kFlightAxisMouse, 4}, {kFlightAxisMouse, 1},
       {{0, 0, 3, 0}, {0, 0, 4, 0}, {0, 0, 0, 4}, {0, 0, 0, 1}},
       {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    gLanguageIndex = c.language;
    BindFlightAxes(map, c.collective, c.pedal, c.pitch, c.bank);
    const uint8_t flags[4] = {gPilotControls.collectiveFromKeys, gPilotControls.pedalFromKeys,
                              gPilotControls.pitchFromKeys, gPilotControls.bankFromKeys};
    for (int a = 0; a < 4; ++a) {
      const InputBinding& b = map->bindings[kCrewCollective + a];
      EXPECT_EQ(b.kind, InputBindingKind::Axis) << a;
      EXPECT_EQ(b.minusKey, c.want[a][0]) << a;
      EXPECT_EQ(b.key, c.want[a][1]) << a;
      EXPECT_EQ(b.stickAxis, c.want[a][2]) << a;
      EXPECT_EQ(b.mouseAxis, c.want[a][3]) << a;
      EXPECT_EQ(flags[a], c.keys[a]) << a;
    }
  }
  // An unknown kind leaves the binding as it was.
  BindFlightAxes(map, {7, 0}, {kFlightAxisKeys, 0}, {kFlightAxisKeys, 0}, {kFlightAxisKeys, 0});
  EXPECT_EQ(map->bindings[kCrewCollective].stickAxis, 3);
  EXPECT_EQ(gPilotControls.collectiveFromKeys, 0);
  gLanguageIndex = savedLanguage;
}

TEST(FlightAxes, KeysAndMouseFlyTheModel) {
  InputLayerScope input;
  InputMap* map = CreateInputMap(1);
  ASSERT_NE(map, nullptr);
  BindFlightAxes(map, FlightAxisFromSettings(0, 0, 0, 1), FlightAxisFromSettings(1, 0, 0, 1),
                 FlightAxisFromSettings(2, 0, 0, 1), FlightAxisFromSettings(3, 9, 0, 1));
  ActionState states[16] = {};

  FlightHarness h(Scenario("mode 3\nstart 2 500\n"));
  const double before = gFlightModel.collectiveStick;
  SendKeyDown('A');     // collective up
  SendKeyDown(0x28);    // Down: cyclic pitch plus
  gMouseStickX = 0.5;   // mouse x: cyclic bank
  for (int i = 0; i < 15; ++i) {
    EvaluateInputMaps();
    ReadInputEvents(map->events, states, 16);
    PilotControls c = gPilotControls;
    GetFlightAxes(states, &c);
    EXPECT_EQ(c.collective, 1.0);
    EXPECT_EQ(c.cyclicPitch, 1.0);
    EXPECT_EQ(c.cyclicBank, 0.5);
    EXPECT_EQ(c.pedal, 0.0);
    h.Step(c);
  }
  // Keys: the key collective climbs at 1 per second; the mouse goes
  // straight through, the pitch key is smoothed.
  EXPECT_NEAR(gFlightModel.collectiveInput, before + 0.5, 1e-9);
  EXPECT_EQ(gFlightModel.lateralStick, 0.5);
  EXPECT_GT(gFlightModel.longitudinalStick, 0.0);
  EXPECT_LT(gFlightModel.longitudinalStick, 1.0);
}

}  // namespace
