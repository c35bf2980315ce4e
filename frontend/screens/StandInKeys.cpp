/*
 * Binds three keys and decodes them once per Read into pressed flags; Create must run first, as
 * Read without a map leaves every flag false.
 */
#include "frontend/screens/StandInKeys.h"

#include "platform/WindowMessages.h"

void StandInKeys::Create() {
  map_ = CreateInputMap(1);
  BindButton(map_, kEnter, "Continue", 0, 0, VK_RETURN);
  BindButton(map_, kEscape, "Back", 0, 0, VK_ESCAPE);
  BindButton(map_, kReplay, "Replay", 0, 0, 'R');
}

void StandInKeys::Read() {
  for (bool& p : pressed_) p = false;
  if (!map_) return;
  ReadInputEvents(map_->events, states_, kCount);
  for (int i = 0; i < kCount; ++i) pressed_[i] = ButtonState(states_, i) == ButtonPhase::Pressed;
}
