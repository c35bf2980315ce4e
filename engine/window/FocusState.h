#pragma once
#include <atomic>

// Bit 0: the game window has the keyboard focus. Bit 1: the application is
// active and not minimised. Only at 3 does the simulation step, the mouse get
// read and the render thread flip. Written by the window procedure only.
extern std::atomic<int> gFocusState;
constexpr int kFocusKeyboard = 1;
constexpr int kFocusActive = 2;
constexpr int kFocusFull = 3;
