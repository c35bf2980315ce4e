/*
 * Checks the bindings that CreateSimulationKeys fills in: the system keys, whose Yes key follows
 * the language number, and the crew keys with their codes and names. Each test clears the input
 * maps and builds the bindings again, so nothing carries over between tests or languages. Two
 * tests only read the bindings. The Tab test also sends a press from gKeyTable through PollInput
 * and ReadInputEvents to the button states.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/input/InputMap.h"
#include "engine/input/RawInput.h"
#include "mission/sim/SimKeys.h"
#include "platform/WindowMessages.h"

namespace {

TEST(SimulationKeys, YesKeyByLanguageAndNoKeyEverywhere) {
  // Languages 3 and 4 share one key; 5 and -1 must give the same 'Y' as language 0.
  struct Case {
    int language, yes;
  } cases[] = {{0, 'Y'}, {1, 'O'}, {2, 'J'}, {3, 'S'}, {4, 'S'}, {5, 'Y'}, {-1, 'Y'}};
  for (const Case& c : cases) {
    ClearInputMaps();
    ASSERT_EQ(CreateSimulationKeys(c.language), 1);
    EXPECT_EQ(gSystemKeys->bindings[kSysYes].key, c.yes) << c.language;
    EXPECT_EQ(gSystemKeys->bindings[kSysNo].key, 'N') << c.language;
  }
}

TEST(SimulationKeys, TabReportsBothSystemActions) {
  ClearInputMaps();
  ASSERT_EQ(CreateSimulationKeys(0), 1);
  // A pass with Tab up, with both states read once, comes first so that Pressed below is measured
  // from a released key.
  PollInput();
  ReadInputEvents(gSystemKeys->events, gSystemKeyStates, kSystemKeyCount);
  ButtonState(gSystemKeyStates, kSysEditorTab);
  ButtonState(gSystemKeyStates, kSysConsole);
  gKeyTable[VK_TAB] = 1;
  PollInput();
  ReadInputEvents(gSystemKeys->events, gSystemKeyStates, kSystemKeyCount);
  EXPECT_EQ(ButtonState(gSystemKeyStates, kSysEditorTab), ButtonPhase::Pressed);
  EXPECT_EQ(ButtonState(gSystemKeyStates, kSysConsole), ButtonPhase::Pressed);
  // gKeyTable is global, so a Tab left down would still be held in the next test that polls.
  gKeyTable[VK_TAB] = 0;
}

// The crew keys the camera and the step read, with their key codes; the
// keypad ones are the keypad's own codes, whatever Num Lock says.
TEST(SimulationKeys, CrewBindings) {
  ClearInputMaps();
  ASSERT_EQ(CreateSimulationKeys(0), 1);
  struct Case {
    int action, key;
    const char* name;
  } cases[] = {{kCrewDoor, 0x71, "HELI DOOR"},      {kCrewDoorStick1, 0xA7, "HELI DOOR"},
               {kCrewNextWaypoint, 0x79, "Next waypoint"}, {kCrewCheckCondition, 0x77, "Check cond."},
               {kCrewSyncTrim, 0x60, "show/hide 2d instuments"}, {kCrewViewDoor, '2', "2"},
               {kCrewResetGlance, 0x65, "resets glance"}, {kCrewRopeDown, 'S', "More rope"},
               {kCrewRopeUpStick2, 0xAC, "Pull rope up"}, {kCrewNumLock, 0x90, "0"}};
  // Only the kCrewSyncTrim name is long enough to be cut: its 23 characters become "show/hide 2d
  // instum".
  for (const Case& c : cases) {
    const InputBinding& b = gCrewKeys->bindings[c.action];
    EXPECT_EQ(b.kind, InputBindingKind::Button) << c.action;
    EXPECT_EQ(b.key, c.key) << c.action;
    // Names keep 19 characters.
    EXPECT_EQ(std::string(b.name), std::string(c.name).substr(0, 19)) << c.action;
  }
  // An axis carries two keys: keypad minus and plus here, keypad 4 and 6 for the glance below.
  const InputBinding& zoom = gCrewKeys->bindings[kCrewZoom];
  EXPECT_EQ(zoom.kind, InputBindingKind::Axis);
  EXPECT_EQ(zoom.minusKey, 0x6D);
  EXPECT_EQ(zoom.key, 0x6B);
  const InputBinding& pad = gCrewKeys->bindings[kCrewGlanceXPad];
  EXPECT_EQ(pad.minusKey, 0x64);
  EXPECT_EQ(pad.key, 0x66);
  EXPECT_EQ(pad.stickAxis, 5);
  for (int unbound : {9, 17, 35, 43})
    EXPECT_EQ(gCrewKeys->bindings[unbound].kind, InputBindingKind::Empty) << unbound;
  EXPECT_EQ(gSystemKeys->bindings[kSysConsole].key, VK_TAB);
}

}  // namespace
