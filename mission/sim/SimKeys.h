#pragma once
#include "engine/input/InputMap.h"

// The two key maps of a flight: the system keys (pause, briefing, leaving,
// the console, the time jump) and the crew keys (door, hoist, view modes,
// glance, zoom and, bound per mission, the four flight axes).

enum SystemKeyAction : int {
  kSysLeaveProgram = 0,
  kSysRepeatBriefing = 1,
  kSysTypedWord4 = 3,
  kSysWeatherChange = 6,
  kSysWeatherChange2 = 7,
  kSysAxis8 = 8,
  kSysAxis9 = 9,
  kSysEditor = 10,
  kSysTimeJump = 11,
  kSysPause = 12,
  kSysEditorTab = 13,
  kSysShift = 14,
  kSysTreeEditor = 15,
  kSysAreaEditor = 16,
  kSysSiteEditor = 17,
  kSysRoadEditor = 18,
  kSysAreaEditor2 = 19,
  kSysHeightEditor = 20,
  kSysDetailEditor = 21,
  kSysConsole = 22,
  kSysYes = 23,
  kSysNo = 24,
  kSysTypedWord5 = 25,
  kSystemKeyCount = 26,
};

enum CrewKeyAction : int {
  kCrewDoor = 0,
  kCrewDoorStick1 = 1,
  kCrewDoorStick2 = 2,
  kCrewReleaseDiver = 3,
  kCrewHookDiver = 4,
  kCrewHookLitter = 5,
  kCrewHookSling = 6,
  kCrewHookBasket = 7,
  kCrewNextWaypoint = 8,
  kCrewCheckCondition = 10,
  // 11..14: the flight axes (heli/flight/FlightAxes.h).
  kCrewSyncTrim = 15,
  kCrewViewChase = 16,
  kCrewViewRightSide = 18,
  kCrewViewLeftSide = 19,
  kCrewViewOrbit = 20,
  kCrewViewTop = 21,
  kCrewViewBelow = 22,
  kCrewViewCockpit = 23,
  kCrewViewTrail = 24,
  kCrewViewFlyby = 25,
  kCrewViewDoor = 26,
  kCrewZoom = 27,
  kCrewGlanceX = 28,
  kCrewGlanceY = 29,
  kCrewGlanceXPad = 30,
  kCrewGlanceYPad = 31,
  kCrewInstrumentCamera = 32,
  kCrew2dInstruments = 33,
  kCrewResetGlance = 34,
  kCrewRotateHoist = 36,
  kCrewRopeUp = 37,
  kCrewRopeDown = 38,
  kCrewRopeUpStick1 = 39,
  kCrewRopeDownStick1 = 40,
  kCrewRopeUpStick2 = 41,
  kCrewRopeDownStick2 = 42,
  kCrewNumLock = 44,
  kCrewKeyCount = 45,
};

extern InputMap* gSystemKeys;
extern ActionState gSystemKeyStates[kSystemKeyCount];
extern InputMap* gCrewKeys;
extern ActionState gCrewKeyStates[kCrewKeyCount];

// The "Yes" key of a language index (Y outside 0..4).
int YesKeyOf(int languageIndex);

// Creates both maps, active, and binds the keys; 0 when a map cannot be
// made. The keypad keys are bound by their scan codes' virtual keys, so
// they work whatever the Num Lock state.
int CreateSimulationKeys(int languageIndex);
