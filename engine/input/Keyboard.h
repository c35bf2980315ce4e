#pragma once
#include <cstdint>

#include "platform/WindowMessages.h"

class DirectInput;

// The system keyboard read directly, by DirectInput key code (set-1 scan
// codes, extended keys with 0x80 added; 1 is Escape). Main thread only.
class Keyboard {
 public:
  // Sets the device up for the window; a keyboard that cannot be set up ends
  // the program with the "Keyboard Information" box.
  Keyboard(DirectInput* input, WindowHandle window);
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // Takes the current key state. After the window lost the foreground the
  // device is taken back first and that poll keeps the previous state.
  void Poll();
  bool IsKeyDown(int key) const;

 private:
  bool device_ = false;
  bool acquired_ = false;
  uint8_t state_[256] = {};
};

// Created once by start-up.
extern Keyboard* gKeyboard;
