/*
 * Gathers window messages, joystick samples and cursor movement into the flat tables that the
 * input maps read. GameMessageHook writes keys and mouse buttons as messages arrive; PollInput
 * then samples sticks and mouse, evaluates the maps, and only afterwards copies the key table into
 * the previous one. A latch per key carries a quick tap across that boundary so that both edges
 * are seen. InitInput has to run before maps are created, since it empties their list.
 */
#include "engine/input/RawInput.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/core/Log.h"
#include "engine/input/InputMap.h"
#include "engine/sound/CdMusic.h"
#include "engine/window/FocusState.h"
#include "platform/Cursor.h"
#include "platform/Joystick.h"
#include "platform/Window.h"

uint8_t gKeyTable[kKeyTableSize];
uint8_t gPreviousKeyTable[kKeyTableSize];
uint8_t gTypedKeys[kTypedKeyRingSize];
int gTypedKeyIndex = 0;
int gMouseDx = 0;
int gMouseDy = 0;
double gMouseStickX = 0;
double gMouseStickY = 0;

namespace {

// Virtual-key codes from 165 up go into the typed-key ring only.
constexpr int kFirstUnstoredKey = 165;

// Per key-table entry: pressed since the last poll, and a release that waits
// for the next poll. A key pressed and released between two polls must still
// be seen down by one poll, or the maps lose the press.
constexpr uint8_t kPressedSincePoll = 1;
constexpr uint8_t kReleaseDeferred = 2;
uint8_t gKeyLatch[kKeyTableSize];

// Overwriting the latch also cancels a deferred release, so press, release, press between two
// polls leaves the key down.
void PressKeyEntry(int entry) {
  gKeyTable[entry] = 1;
  gKeyLatch[entry] = kPressedSincePoll;
}

void ReleaseKeyEntry(int entry) {
  if (gKeyLatch[entry] & kPressedSincePoll)
    gKeyLatch[entry] |= kReleaseDeferred;
  else
    gKeyTable[entry] = 0;
}

// Ids 1..12; index 0 unused.
double gStickAxes[13];
uint32_t gDeadZoneMask = 0xFFFFFFFFu;
bool gSkipMouseMove = true;

struct StickState {
  bool captured;
  JoystickCaps caps;
  bool active;
  double lowest[4];
  double highest[4];
  uint32_t lastPov;
};
StickState gSticks[kJoystickSlots];

struct StickLayout {
  int firstAxis;  // X; then Y, Z, R, hat sine, hat cosine
  int firstKey;
  const char* povLine;
};
constexpr StickLayout kLayouts[kJoystickSlots] = {
    {1, kFirstJoystickKey, "joy1got pov"},
    {7, kFirstJoystickKey + 4, "joy2got pov"},
};

double Clamp1(double v) { return v > 1.0 ? 1.0 : v < -1.0 ? -1.0 : v; }

// The dead zone is cut out of the travel rather than jumped over, so the value grows from 0 at its
// edge. Raw 45268 lies 12500 from the centre: (12500 - 5000) / 25000 = 0.3 with the zone, 12500 /
// 30000 = 0.417 without. Both forms reach 1 at 30000.
double Normalize(uint32_t raw, bool deadZone) {
  double d = static_cast<double>(raw) - 32768.0;
  if (!deadZone) return Clamp1(d / 30000.0);
  if (d > 5000.0)
    d -= 5000.0;
  else if (d < -5000.0)
    d += 5000.0;
  else
    d = 0.0;
  return Clamp1(d / 25000.0);
}

bool DeadZoneOn(int id) { return (gDeadZoneMask >> (id & 31)) & 1u; }

void ResetStick(int i) {
  StickState& s = gSticks[i];
  s.active = i == 0;
  for (int a = 0; a < 4; ++a) {
    // An inverted, empty range: the first sample brings both ends together, so a lever parked at
    // one extreme does not count as movement.
    s.lowest[a] = 1.0;
    s.highest[a] = -1.0;
  }
  s.lastPov = kJoystickPovCentered;
}

// Zeroing the buttons too lets the maps report a release for those held when the stick went away.
void SilenceStick(int i) {
  const StickLayout& l = kLayouts[i];
  for (int a = 0; a < 6; ++a) gStickAxes[l.firstAxis + a] = 0.0;
  for (int b = 0; b < 4; ++b) gKeyTable[l.firstKey + b] = 0;
  gSticks[i].lastPov = kJoystickPovCentered;
}

void PollStick(int i) {
  StickState& s = gSticks[i];
  const StickLayout& l = kLayouts[i];
  if (!s.captured) return;
  JoystickPosition p;
  if (!GetJoystickPosition(i, &p)) {
    // A stick that has gone reads like one that was never there.
    SilenceStick(i);
    return;
  }
  const bool present[4] = {true, true, s.caps.hasZ, s.caps.hasR};
  // Only an axis the stick lacks is zeroed; a present Z or R is used as read.
  const uint32_t raw[4] = {p.x, p.y, s.caps.hasZ ? p.z : 0, s.caps.hasR ? p.r : 0};

  if (!s.active) {
    bool moved = false;
    for (int a = 0; a < 4; ++a) {
      gStickAxes[l.firstAxis + a] = 0.0;
      if (!present[a]) continue;
      double v = Normalize(raw[a], true);
      if (v < s.lowest[a]) s.lowest[a] = v;
      if (v > s.highest[a]) s.highest[a] = v;
      // The range is kept over many polls, so slow movement counts: samples of -0.3 and 0.3 span
      // 0.6 and wake the stick. Buttons and hat below work even before that.
      if (s.highest[a] - s.lowest[a] > 0.5) moved = true;
    }
    // Reports from the next poll on.
    if (moved) s.active = true;
  } else {
    for (int a = 0; a < 4; ++a) {
      int id = l.firstAxis + a;
      if (present[a]) gStickAxes[id] = Normalize(raw[a], DeadZoneOn(id));
    }
  }

  // Buttons are sampled, not latched: the table holds their state at this poll.
  for (int b = 0; b < 4; ++b) gKeyTable[l.firstKey + b] = (p.buttons >> b) & 1u;

  double& sine = gStickAxes[l.firstAxis + 4];
  double& cosine = gStickAxes[l.firstAxis + 5];
  sine = cosine = 0.0;
  uint32_t pov = s.caps.hasPov ? p.pov : kJoystickPovCentered;
  if (pov != kJoystickPovCentered) {
    if (pov != s.lastPov) Log(l.povLine);
    // The hat angle comes in hundredths of a degree: 9000 is 90 degrees, sine 1 and cosine 0. Up
    // gives cosine 1, which keeps it distinct from the centred hat, where both are 0.
    double theta = pov / 100.0 * (std::numbers::pi / 180.0);
    sine = std::sin(theta);
    cosine = std::cos(theta);
  }
  s.lastPov = pov;
}

void PollMouse() {
  gMouseDx = gMouseDy = 0;
  if (gFocusState.load() == kFocusFull) {
    int x = kMouseCentreX, y = kMouseCentreY;
    GetCursorPos(&x, &y);
    SetCursorPos(kMouseCentreX, kMouseCentreY);
    if (!gSkipMouseMove) {
      gMouseDx = x - kMouseCentreX;
      gMouseDy = y - kMouseCentreY;
    }
    gSkipMouseMove = false;
  } else {
    // The first focused poll must not report the jump back to the centre.
    gSkipMouseMove = true;
  }
  // Movement pushes the mouse stick and each poll takes one percent off, so it drifts back to
  // centre: 100 pixels give 0.2 * 0.99 = 0.198, and a still mouse then leaves 0.196. The decay
  // goes on without focus.
  gMouseStickX = Clamp1((gMouseStickX + 0.002 * gMouseDx) * 0.99);
  gMouseStickY = Clamp1((gMouseStickY + 0.002 * gMouseDy) * 0.99);
}

}  // namespace

double StickAxisValue(int id) {
  if (id >= 1 && id <= 12) return gStickAxes[id];
  // Negated ids map back to their source: 13 reads axis 1 and, below, 17 reads axis 7.
  if (id >= 13 && id <= 16) return -gStickAxes[id - 12];
  if (id >= 17 && id <= 20) return -gStickAxes[id - 10];
  return 0.0;
}

double MouseAxisValue(int id) {
  switch (id) {
    case 1: return gMouseStickX;
    case 2: return gMouseStickY;
    case 3: return -gMouseStickX;
    case 4: return -gMouseStickY;
    default: return 0.0;
  }
}

void InitInput(WindowHandle window) {
  std::memset(gKeyTable, 0, sizeof gKeyTable);
  std::memset(gPreviousKeyTable, 0, sizeof gPreviousKeyTable);
  std::memset(gKeyLatch, 0, sizeof gKeyLatch);
  std::memset(gTypedKeys, 0, sizeof gTypedKeys);
  gTypedKeyIndex = 0;
  ClearInputMaps();
  std::memset(gStickAxes, 0, sizeof gStickAxes);
  gMouseDx = gMouseDy = 0;
  gMouseStickX = gMouseStickY = 0.0;
  gSkipMouseMove = true;
  for (int i = 0; i < kJoystickSlots; ++i) {
    StickState& s = gSticks[i];
    s = StickState{};
    s.captured = CaptureJoystick(i) == 1;
    if (s.captured && !GetJoystickCaps(i, &s.caps)) s.caps = JoystickCaps{};
    ResetStick(i);
  }
  SetCursorPos(kMouseCentreX, kMouseCentreY);
  gDeadZoneMask = 0xFFFFFFFFu;
}

void ShutdownInput() {
  for (int i = 0; i < kJoystickSlots; ++i) {
    // Clearing the flag makes a second shutdown harmless and stops PollStick from sampling the
    // stick.
    if (gSticks[i].captured) ReleaseJoystickCapture(i);
    gSticks[i].captured = false;
  }
}

intptr_t GameMessageHook(WindowHandle window, uint32_t message, uintptr_t wParam,
                         intptr_t lParam) {
  const uint8_t key = static_cast<uint8_t>(wParam & 0xFF);
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // An auto-repeat: the key is already down and already typed.
      if (lParam & kKeyPreviousStateBit) return 0;
      gTypedKeys[gTypedKeyIndex] = key;
      gTypedKeyIndex = (gTypedKeyIndex + 1) % kTypedKeyRingSize;
      if (key < kFirstUnstoredKey) PressKeyEntry(key);
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (key < kFirstUnstoredKey && (lParam & kKeyPreviousStateBit)) ReleaseKeyEntry(key);
      return 0;
    case WM_LBUTTONDOWN:
    // Windows sends the double-click message in place of the second button-down, so without it the
    // second click of a quick pair would be lost.
    case WM_LBUTTONDBLCLK: PressKeyEntry(VK_LBUTTON); return 0;
    case WM_LBUTTONUP: ReleaseKeyEntry(VK_LBUTTON); return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: PressKeyEntry(VK_RBUTTON); return 0;
    case WM_RBUTTONUP: ReleaseKeyEntry(VK_RBUTTON); return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: PressKeyEntry(VK_MBUTTON); return 0;
    case WM_MBUTTONUP: ReleaseKeyEntry(VK_MBUTTON); return 0;
    case MM_MCINOTIFY:
      CD_Notify(wParam, lParam);
      return DefWindowProc(window, message, wParam, lParam);
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}

int PollInput() {
  for (int i = 0; i < kJoystickSlots; ++i) PollStick(i);
  PollMouse();
  EvaluateInputMaps();
  int changed = 0;
  for (int i = 0; i < kKeyTableSize; ++i) {
    if (gKeyTable[i] != gPreviousKeyTable[i]) ++changed;
    // Order matters for a tap: the maps saw 1 against 0, the 1 is saved as previous, and only then
    // does the entry drop to 0, so the next poll sees the release.
    gPreviousKeyTable[i] = gKeyTable[i];
    // The tapped key has been seen down; the next poll sees its release.
    if (gKeyLatch[i] & kReleaseDeferred) gKeyTable[i] = 0;
    gKeyLatch[i] = 0;
  }
  return changed;
}

// PollStick looks up ids 1 to 4 and 7 to 10 only; a negated id does not reach its source axis.
// InitInput switches all zones back on, so call this after it.
void SetAxisDeadZone(int id, int on) {
  uint32_t bit = 1u << (static_cast<unsigned>(id) & 31u);
  if (on)
    gDeadZoneMask |= bit;
  else
    gDeadZoneMask &= ~bit;
}
