#include "frontend/MousePointer.h"

#include <algorithm>

#include "platform/WindowMessages.h"

MousePointer* gMousePointer = nullptr;

MousePointer::MousePointer() {
  map_ = CreateInputMap(1);
  BindMouseDelta(map_, 0);
  BindButton(map_, 1, "Left button", 0, 0, VK_LBUTTON);
  BindButton(map_, 2, "Right button", 0, 0, VK_RBUTTON);
}

void MousePointer::Poll() {
  if (!map_) return;
  ReadInputEvents(map_->events, states_, 3);
  dx = states_[0].delta.dx;
  dy = states_[0].delta.dy;
  x = std::clamp(x + dx * 0.5f, 0.0f, 626.0f);
  y = std::clamp(y + dy * 0.5f, 0.0f, 455.0f);
  for (int b = 0; b < 2; ++b) {
    ButtonPhase phase = ButtonState(states_, b + 1);
    buttons[b] = phase == ButtonPhase::Pressed || phase == ButtonPhase::Held;
  }
}
