/*
 * Keeps up to two SDL joysticks open, one per slot, and turns their state into capability and
 * position records. A captured stick holds one reference on the SDL subsystems: capture takes it,
 * and release or a failed capture gives it back. State is polled on request, so a stick must be
 * captured before its capabilities or position can be read.
 */
#include "platform/Joystick.h"

#include <SDL.h>

namespace {

SDL_Joystick* gSticks[kJoystickSlots] = {nullptr, nullptr};

bool ValidId(int id) { return id >= 0 && id < kJoystickSlots; }

// The eight directions lie 4500 apart, so right-down is 13500 (135 degrees). The default takes the
// centred hat and any other bit combination.
uint32_t PovFromSdlHat(uint8_t hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return kJoystickPovCentered;
  }
}

uint32_t AxisValue(SDL_Joystick* stick, int axis) {
  if (axis >= SDL_JoystickNumAxes(stick)) return 0;
  // Shifts SDL's -32768..32767 to 0..65535. The sum is made in int, so it cannot overflow before
  // the cast.
  return static_cast<uint32_t>(SDL_JoystickGetAxis(stick, axis) + 32768);
}

}  // namespace

int StartJoystickSystem() {
  // The game reads its sticks whether or not the window has the focus.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC) != 0) return 0;
  // Once started the subsystem stays up for the rest of the run: quitting it
  // destroys SDL's joystick lock while the platform thread's event pump may
  // be about to take it.
  static const bool kept = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC) == 0;
  (void)kept;
  return 1;
}

// Gives back one reference. The extra one StartJoystickSystem keeps holds the count above zero as
// long as starts and stops are paired.
void StopJoystickSystem() { SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC); }

int CaptureJoystick(int id) {
  if (!ValidId(id)) return 0;
  // Leaves before StartJoystickSystem, so a repeated capture takes no second reference and a
  // single release undoes both.
  if (gSticks[id]) return 1;
  if (!StartJoystickSystem()) return 0;
  SDL_JoystickUpdate();
  SDL_Joystick* stick = id < SDL_NumJoysticks() ? SDL_JoystickOpen(id) : nullptr;
  if (!stick) {
    // Balances the start above; no slot was filled, so no later release would do it.
    StopJoystickSystem();
    return 0;
  }
  gSticks[id] = stick;
  return 1;
}

void ReleaseJoystickCapture(int id) {
  if (!ValidId(id) || !gSticks[id]) return;
  // The stick is closed while its subsystem reference is still held, and the slot is cleared so
  // that a second release does nothing.
  SDL_JoystickClose(gSticks[id]);
  gSticks[id] = nullptr;
  StopJoystickSystem();
}

bool IsJoystickCaptured(int id) { return ValidId(id) && gSticks[id] != nullptr; }

int GetJoystickCaps(int id, JoystickCaps* caps) {
  if (!ValidId(id) || !gSticks[id] || !caps) return 0;
  SDL_Joystick* stick = gSticks[id];
  caps->axisCount = SDL_JoystickNumAxes(stick);
  caps->buttonCount = SDL_JoystickNumButtons(stick);
  // Follows the axis order of GetJoystickPosition, where index 2 is z and index 3 is r: three axes
  // mean z but no r.
  caps->hasZ = caps->axisCount >= 3;
  caps->hasR = caps->axisCount >= 4;
  caps->hasPov = SDL_JoystickNumHats(stick) >= 1;
  return 1;
}

int GetJoystickPosition(int id, JoystickPosition* pos) {
  if (!ValidId(id) || !gSticks[id] || !pos) return 0;
  SDL_Joystick* stick = gSticks[id];
  // No event pump needed: the update reads the devices itself.
  SDL_JoystickUpdate();
  // An unplugged stick keeps its slot, so reads return 0 until it is released and captured again.
  if (!SDL_JoystickGetAttached(stick)) return 0;
  pos->x = AxisValue(stick, 0);
  pos->y = AxisValue(stick, 1);
  pos->z = AxisValue(stick, 2);
  pos->r = AxisValue(stick, 3);
  pos->buttons = 0;
  int buttons = SDL_JoystickNumButtons(stick);
  // The mask has 32 bits and a shift by 32 or more is undefined, so further buttons are left out.
  // Button index 2 sets 0x4.
  for (int b = 0; b < buttons && b < 32; ++b)
    if (SDL_JoystickGetButton(stick, b)) pos->buttons |= 1u << b;
  pos->pov = SDL_JoystickNumHats(stick) >= 1 ? PovFromSdlHat(SDL_JoystickGetHat(stick, 0))
                                              : kJoystickPovCentered;
  return 1;
}

int JoystickCount() {
  SDL_JoystickUpdate();
  return SDL_NumJoysticks();
}

const char* JoystickName(int index) {
  const char* name = SDL_JoystickNameForIndex(index);
  return name ? name : "";
}
