#pragma once
#include <cstdint>

// The pointer state: position in screen pixels, the movement of the last poll
// and four button bytes (nonzero = down). The front end's pointer carries the
// same fields in the same order and is read through these accessors.
struct Mouse {
  float x = 0, y = 0, z = 0;
  float dx = 0, dy = 0, dz = 0;
  uint8_t buttons[4] = {0, 0, 0, 0};

  void SetX(int value) { x = static_cast<float>(value); }
  void SetY(int value) { y = static_cast<float>(value); }
  // Whole pixels, the fraction dropped toward zero.
  int GetX() const { return static_cast<int>(x); }
  int GetY() const { return static_cast<int>(y); }
  bool IsLeftButtonDown() const { return buttons[0] != 0; }
};
