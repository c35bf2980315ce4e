#pragma once
#include <SDL.h>

#include <cstdint>

// A joystick that exists only in SDL, for driving the input path for real.
// Sticks are listed in the order they are attached.
class VirtualJoystick {
 public:
  VirtualJoystick(int axes, int buttons, int hats) {
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, axes, buttons, hats);
    stick_ = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    instance_ = stick_ ? SDL_JoystickInstanceID(stick_) : -1;
  }
  ~VirtualJoystick() {
    if (stick_) SDL_JoystickClose(stick_);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == instance_) SDL_JoystickDetachVirtual(i);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
  VirtualJoystick(const VirtualJoystick&) = delete;
  VirtualJoystick& operator=(const VirtualJoystick&) = delete;

  bool Ok() const { return stick_ != nullptr; }
  // raw: the 0..65535 reading the game sees, centre 32768.
  void Axis(int axis, uint32_t raw) {
    SDL_JoystickSetVirtualAxis(stick_, axis, static_cast<Sint16>(static_cast<int>(raw) - 32768));
  }
  void Button(int button, bool down) {
    SDL_JoystickSetVirtualButton(stick_, button, down ? SDL_PRESSED : SDL_RELEASED);
  }
  void Hat(uint8_t value) { SDL_JoystickSetVirtualHat(stick_, 0, value); }

  // True when no other stick is attached, so the virtual ones get ids 0, 1.
  static bool NoRealSticks() {
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    SDL_JoystickUpdate();
    bool none = SDL_NumJoysticks() == 0;
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    return none;
  }

 private:
  SDL_Joystick* stick_ = nullptr;
  SDL_JoystickID instance_ = -1;
};
