#pragma once
#include "engine/input/InputMap.h"
#include "engine/window/Mouse.h"

// The front end's pointer: moved by half the mouse movement of each poll,
// kept inside the 640 x 480 menu area, with the two buttons.
class MousePointer : public Mouse {
 public:
  MousePointer();
  void Poll();

 private:
  InputMap* map_ = nullptr;
  ActionState states_[3] = {};
};

extern MousePointer* gMousePointer;
