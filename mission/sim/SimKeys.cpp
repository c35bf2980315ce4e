/*
 * Holds the tables that tie actions to keys and fills the two input maps of a flight from them.
 * CreateSimulationKeys makes each map, binds its table through BindRows and then adds the typed
 * words, axes and language-dependent keys. SimCallback reads both maps each step into the state
 * arrays, which the action ids index, so every id must stay below its map's count.
 */
#include "mission/sim/SimKeys.h"

#include "platform/WindowMessages.h"

InputMap* gSystemKeys = nullptr;
ActionState gSystemKeyStates[kSystemKeyCount];
InputMap* gCrewKeys = nullptr;
ActionState gCrewKeyStates[kCrewKeyCount];

namespace {
constexpr int kShift = VK_SHIFT, kAlt = VK_MENU;
// Function key codes are consecutive, so kF1 + 3 is F4 and kF1 + 6 is F7.
constexpr int kF1 = VK_F1;
constexpr int kStick1Button2 = 0xA7, kStick1Button3 = 0xA8, kStick1Button4 = 0xA9;
constexpr int kStick2Button2 = 0xAB, kStick2Button3 = 0xAC, kStick2Button4 = 0xAD;

// A modifier of 0 means the key is bound without one. The same key can serve two actions that
// differ in modifier, such as P for pause and Alt+P for an editor.
struct ButtonRow {
  int id;
  const char* name;
  int modifier;
  int key;
};

const ButtonRow kSystemButtons[] = {
    {kSysLeaveProgram, "Leave program", 0, VK_ESCAPE},
    {kSysRepeatBriefing, "Repeat briefing", 0, kF1},
    {kSysWeatherChange, "weather change", kShift, kF1 + 3},
    {kSysWeatherChange2, "weather change", kShift, kF1 + 2},
    {kSysEditor, "Editor on/off", kShift, kF1 + 6},
    {kSysTimeJump, "TimeJump", 0, 'L'},
    {kSysPause, "Pause game", 0, 'P'},
    {kSysEditorTab, "Editor on/off", 0, VK_TAB},
    {kSysShift, "Editor on/off", 0, VK_SHIFT},
    {kSysTreeEditor, "Tree Editor", kAlt, 'T'},
    {kSysAreaEditor, "Area Editor", kAlt, 'A'},
    {kSysSiteEditor, "Site Editor", kAlt, 'S'},
    {kSysRoadEditor, "Road Editor", kAlt, 'R'},
    {kSysAreaEditor2, "Area Editor", kAlt, 'P'},
    {kSysHeightEditor, "Height Editor", kAlt, 'H'},
    {kSysDetailEditor, "DetailTextyre Editor", kAlt, 'D'},
    {kSysYes, "Yes", 0, 'Y'},
    {kSysNo, "No", 0, 'N'},
};

// Door and rope actions have separate ids for keyboard and each stick, so each input keeps its own
// state and the reader must check all three.
const ButtonRow kCrewButtons[] = {
    {kCrewDoor, "HELI DOOR", 0, kF1 + 1},
    {kCrewDoorStick1, "HELI DOOR", 0, kStick1Button2},
    {kCrewDoorStick2, "HELI DOOR", 0, kStick2Button2},
    {kCrewReleaseDiver, "Release Diver", 0, kF1 + 2},
    {kCrewHookDiver, "Hook diver on rope", 0, kF1 + 3},
    {kCrewHookLitter, "Hook on rope", 0, kF1 + 6},
    {kCrewHookSling, "Hook on rope", 0, kF1 + 5},
    {kCrewHookBasket, "Hook on rope", 0, kF1 + 4},
    {kCrewNextWaypoint, "Next waypoint", 0, VK_F10},
    {kCrewCheckCondition, "Check cond.", 0, kF1 + 7},
    {kCrewSyncTrim, "show/hide 2d instuments", 0, VK_NUMPAD0},
    {kCrewViewChase, "3", 0, '3'},
    {kCrewViewRightSide, "5", 0, '5'},
    {kCrewViewLeftSide, "6", 0, '6'},
    {kCrewViewOrbit, "9", 0, '9'},
    {kCrewViewTop, "7", 0, '7'},
    {kCrewViewBelow, "8", 0, '8'},
    {kCrewViewCockpit, "1", 0, '1'},
    {kCrewViewTrail, "4", 0, '4'},
    {kCrewViewFlyby, "0", 0, '0'},
    {kCrewViewDoor, "2", 0, '2'},
    {kCrewInstrumentCamera, "Instument camera", 0, 'I'},
    {kCrew2dInstruments, "show/hide 2d instuments", 0, 'Q'},
    {kCrewResetGlance, "resets glance", 0, VK_NUMPAD0 + 5},
    {kCrewRotateHoist, "Rotate hoist", 0, 'H'},
    {kCrewRopeUp, "Pull rope up", 0, 'W'},
    {kCrewRopeDown, "More rope", 0, 'S'},
    {kCrewRopeUpStick1, "Pull rope up", 0, kStick1Button3},
    {kCrewRopeDownStick1, "More rope", 0, kStick1Button4},
    {kCrewRopeUpStick2, "Pull rope up", 0, kStick2Button3},
    {kCrewRopeDownStick2, "More rope", 0, kStick2Button4},
    // The old program forced Num Lock on here; the keypad is read by scan
    // code, so the key is bound for the set-up's list and does nothing.
    {kCrewNumLock, "0", 0, VK_NUMLOCK},
};

void BindRows(InputMap* map, const ButtonRow* rows, int count) {
  // The ids come from the rows, not from the position, so rows may be reordered freely.
  for (int i = 0; i < count; ++i)
    BindButton(map, rows[i].id, rows[i].name, 0, rows[i].modifier, rows[i].key);
}
}  // namespace

int YesKeyOf(int languageIndex) {
  // These letters must agree with the prompts in the console, such as O/N for index 1 and J/N for
  // index 2. No is N in all five.
  static const int kYes[5] = {'Y', 'O', 'J', 'S', 'S'};
  return languageIndex >= 0 && languageIndex < 5 ? kYes[languageIndex] : 'Y';
}

int CreateSimulationKeys(int languageIndex) {
  gSystemKeys = CreateInputMap(1);
  // A failure here leaves the crew map uncreated too, which is why SimCallback tests each pointer
  // before reading.
  if (!gSystemKeys) return 0;
  BindRows(gSystemKeys, kSystemButtons, int(sizeof kSystemButtons / sizeof kSystemButtons[0]));
  BindTypedWord(gSystemKeys, kSysTypedWord4, "KVLQ");
  BindTypedWord(gSystemKeys, kSysTypedWord5, "KVLQX");
  // These are Shift+F1 and Shift+F2, and on the next line Shift+F5 and Shift+F6. The plain F keys
  // belong to the briefing and the crew actions.
  BindAxis(gSystemKeys, kSysAxis8, "", 0, kShift, kF1, kF1 + 1, 0, 0);
  BindAxis(gSystemKeys, kSysAxis9, "", 0, kShift, kF1 + 4, kF1 + 5, 0, 0);
  // The table has already given kSysYes the key Y; this binds the same action to the language's
  // letter, J for index 2.
  BindButton(gSystemKeys, kSysYes, "Yes", 0, 0, YesKeyOf(languageIndex));

  gCrewKeys = CreateInputMap(1);
  if (!gCrewKeys) return 0;
  BindRows(gCrewKeys, kCrewButtons, int(sizeof kCrewButtons / sizeof kCrewButtons[0]));
  BindAxis(gCrewKeys, kCrewZoom, "zoom kamera", 0, 0, VK_SUBTRACT, VK_ADD, 0, 0);
  BindAxis(gCrewKeys, kCrewGlanceX, "glance_x", 0, 0, 0, 0, 11, 0);
  BindAxis(gCrewKeys, kCrewGlanceY, "glance_y", 0, 0, 0, 0, 12, 0);
  // Keypad 4 and 6 turn the glance sideways, 2 and 8 up and down; the two axes above have no keys
  // at all.
  BindAxis(gCrewKeys, kCrewGlanceXPad, "glance_x_pad", 0, 0, VK_NUMPAD0 + 4, VK_NUMPAD0 + 6, 5, 0);
  BindAxis(gCrewKeys, kCrewGlanceYPad, "glance_y_pad", 0, 0, VK_NUMPAD0 + 2, VK_NUMPAD0 + 8, 6, 0);
  // The console switch belongs to the system keys.
  BindButton(gSystemKeys, kSysConsole, "show/hide Console", 0, 0, VK_TAB);
  return 1;
}
