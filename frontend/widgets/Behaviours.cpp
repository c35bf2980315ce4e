/*
 * Runs the per-frame reactions of menu elements to the pointer and keyboard. HitTest compares two
 * elements' rectangles and hands the tested one to its target behaviour on overlap.
 * ButtonBehaviour and LeaveBehaviour work as a pair through the element's hovered flag: one sets
 * it on entry, the other clears it, so the enter and leave actions run once per visit.
 */
#include "frontend/widgets/Behaviours.h"

#include "engine/input/Keyboard.h"
#include "engine/window/Mouse.h"
#include "frontend/MousePointer.h"
#include "frontend/widgets/Element.h"
#include "platform/MessageQueue.h"

ButtonBehaviour::ButtonBehaviour(Surface* hover, Surface* pressed, Surface* released,
                                 Behaviour* enter, Behaviour* idle, Behaviour* press,
                                 Behaviour* release, MousePointer* pointer)
    : hover_(hover),
      pressedImage_(pressed),
      released_(released),
      enter_(enter),
      idle_(idle),
      press_(press),
      release_(release),
      pointer_(pointer) {}

// The three images may be null, but the four behaviours are called unchecked and must be set.
void ButtonBehaviour::Act(Element& element) {
  if (!element.IsHovered()) {
    // A press that began elsewhere does not carry onto the button.
    pressed_ = false;
    element.SetHovered(true);
    if (hover_) element.SetImage(hover_);
    enter_->Act(element);
  }
  const bool down = pointer_ && pointer_->WasLeftPressed();
  if (down) {
    if (!pressed_ && pressedImage_) element.SetImage(pressedImage_);
    pressed_ = true;
    press_->Act(element);
  } else {
    idle_->Act(element);
  }
  // Release runs on the first call without a press after one with it, so letting go elsewhere does
  // not trigger it.
  if (!down && pressed_) {
    if (released_) element.SetImage(released_);
    release_->Act(element);
    pressed_ = false;
  }
}

void LeaveBehaviour::Act(Element& element) {
  if (element.IsHovered()) {
    if (normal_) element.SetImage(normal_);
    element.SetHovered(false);
    leave_->Act(element);
  }
  next_->Act(element);
}

void FollowMouse::Act(Element& element) {
  if (!pointer_) return;
  element.SetX(pointer_->GetX());
  element.SetY(pointer_->GetY());
}

void QuitOnEscape::Act(Element&) {
  constexpr int kDikEscape = 1;
  if (keyboard_ && keyboard_->IsKeyDown(kDikEscape)) PostQuitMessage(0);
}

// Rectangles are relative to their element's position. An element at x 100 with right edge 50 ends
// at 150, and a pointer rectangle starting at 150 misses it, since touching edges do not count.
bool HitTest::Test(Element& element) {
  if (!pointer_) return false;
  const SurfaceRect& e = *element.GetRect();
  const SurfaceRect& p = *pointer_->GetRect();
  const int ex = element.GetX(), ey = element.GetY();
  const int px = pointer_->GetX(), py = pointer_->GetY();
  const bool over = ex + e.left < px + p.right && px + p.left < ex + e.right &&
                    ey + e.top < py + p.bottom && py + p.top < ey + e.bottom;
  if (!over) return false;
  if (target_) target_->Act(element);
  return true;
}
