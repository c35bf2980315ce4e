#pragma once
#include "engine/input/InputMap.h"

// The keys the stand-in pages keep beside their buttons until their screens
// arrive: Enter moves the game on, Escape and R as each page says.
class StandInKeys {
 public:
  enum Key { kEnter = 0, kEscape = 1, kReplay = 2, kCount = 3 };
  void Create();
  // Decodes this pass's keys; each button is asked once per pass.
  void Read();
  bool Pressed(Key k) const { return pressed_[k]; }

 private:
  InputMap* map_ = nullptr;
  ActionState states_[kCount] = {};
  bool pressed_[kCount] = {};
};
