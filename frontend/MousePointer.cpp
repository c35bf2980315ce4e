/*
 * Binds mouse movement and two buttons to three actions, then on each Poll turns their states into
 * a clamped position and button flags.
 */
#include "frontend/MousePointer.h"

#include "platform/WindowMessages.h"

MousePointer* gMousePointer = nullptr;

MousePointer::MousePointer() {
  map_ = CreateInputMap(1);
  BindMouseDelta(map_, 0);
  BindButton(map_, 1, "", 0, 0, VK_LBUTTON);
  BindButton(map_, 2, "", 0, 0, VK_RBUTTON);
}

void MousePointer::Poll() {
  if (!map_) return;
  ReadInputEvents(map_->events, states_, 3);
  // A movement of 7 gives 3.5; the float position keeps the half for later polls.
  dx = states_[0].delta.dx * 0.5f;
  dy = states_[0].delta.dy * 0.5f;
  dz = 0;
  x += dx;
  y += dy;
  if (x < 0) x = 0;
  if (x > 626) x = 626;
  if (y < 0) y = 0;
  if (y > 455) y = 455;
  for (int b = 0; b < 2; ++b) {
    // One question per button and poll: its counter advances on each.
    ButtonPhase phase = ButtonState(states_, b + 1);
    justPressed[b] = phase == ButtonPhase::Pressed;
    buttons[b] = phase == ButtonPhase::Pressed || phase == ButtonPhase::Held;
  }
}
