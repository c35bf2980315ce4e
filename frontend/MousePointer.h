#pragma once
#include <cstdint>

#include "engine/input/InputMap.h"
#include "engine/window/Mouse.h"

// The menus' own pointer: moved by half the mouse movement of each poll,
// kept inside the 640 x 480 menu area. Per button it knows whether it went
// down in this poll (just pressed) and whether it is down (held, the Mouse's
// button bytes).
class MousePointer : public Mouse {
 public:
  MousePointer();
  virtual ~MousePointer() = default;
  virtual void Poll();
  bool WasLeftPressed() const { return justPressed[0] != 0; }
  bool IsRightHeld() const { return buttons[1] != 0; }

  uint8_t justPressed[4] = {0, 0, 0, 0};

 private:
  InputMap* map_ = nullptr;
  ActionState states_[3] = {};
};

extern MousePointer* gMousePointer;
