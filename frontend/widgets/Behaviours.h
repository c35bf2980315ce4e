#pragma once

class Element;
class Surface;
struct Mouse;
class MousePointer;
class Keyboard;

// A command run on an element; the base one does nothing (the no-op
// behaviour that fills the slots a button does not need).
class Behaviour {
 public:
  virtual ~Behaviour() = default;
  virtual void Act(Element& element) { (void)element; }
};

// A menu button's state machine, run on the frames the pointer is over it:
// press runs once, on the frame the left button goes down over it.
class ButtonBehaviour : public Behaviour {
 public:
  ButtonBehaviour(Surface* hover, Surface* pressed, Surface* released, Behaviour* enter,
                  Behaviour* idle, Behaviour* press, Behaviour* release, MousePointer* pointer);
  void Act(Element& element) override;
  bool IsPressed() const { return pressed_; }

 private:
  Surface* hover_;
  Surface* pressedImage_;
  Surface* released_;
  Behaviour* enter_;
  Behaviour* idle_;
  Behaviour* press_;
  Behaviour* release_;
  MousePointer* pointer_;
  bool pressed_ = false;
};

// What a button does when the pointer is not over it: back to its normal
// image, leave once, and next every frame.
class LeaveBehaviour : public Behaviour {
 public:
  LeaveBehaviour(Surface* normal, Behaviour* leave, Behaviour* next)
      : normal_(normal), leave_(leave), next_(next) {}
  void Act(Element& element) override;

 private:
  Surface* normal_;
  Behaviour* leave_;
  Behaviour* next_;
};

// Puts the element at the pointer's position.
class FollowMouse : public Behaviour {
 public:
  explicit FollowMouse(const Mouse* pointer) : pointer_(pointer) {}
  void Act(Element& element) override;

 private:
  const Mouse* pointer_;
};

// Posts the quit message while Escape is down.
class QuitOnEscape : public Behaviour {
 public:
  explicit QuitOnEscape(Keyboard* keyboard) : keyboard_(keyboard) {}
  void Act(Element& element) override;

 private:
  Keyboard* keyboard_;
};

// Whether the pointer element lies over the tested element (strictly, on
// all four sides of the two hit rectangles); then runs the target on it.
class HitTest {
 public:
  HitTest(Element* pointer, Behaviour* target) : pointer_(pointer), target_(target) {}
  virtual ~HitTest() = default;
  virtual bool Test(Element& element);

 private:
  Element* pointer_;
  Behaviour* target_;
};
