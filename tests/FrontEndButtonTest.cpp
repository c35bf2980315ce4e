#include <gtest/gtest.h>

#include "frontend/MousePointer.h"
#include "frontend/widgets/Behaviours.h"
#include "frontend/widgets/Element.h"

namespace {

struct Counter : Behaviour {
  int n = 0;
  void Act(Element&) override { ++n; }
};

// A button at (10, 10) of 20 x 20 with the standard behaviours, the pointer
// element following a pointer whose flags the test sets frame by frame.
struct ButtonRig {
  MousePointer pointer;
  Behaviour idle;
  Counter press;
  FollowMouse follow{&pointer};
  Element cursor{nullptr, nullptr, &follow};
  LeaveBehaviour leave{nullptr, &idle, &idle};
  ButtonBehaviour button{nullptr, nullptr, nullptr, &idle, &idle, &press, &idle, &pointer};
  HitTest hit{&cursor, &button};
  Element element{nullptr, nullptr, &leave};
  Container panel;
  ButtonRig() {
    cursor.SetRect(0, 1, 2, 3);
    element.SetRect(0, 0, 20, 20);
    element.SetX(10);
    element.SetY(10);
    element.AddTrigger(&hit);
    panel.Add(&element);
    panel.Add(&cursor);  // last: the hit tests see the previous frame's place
  }
  void Frame(int x, int y, bool justPressed) {
    pointer.x = float(x);
    pointer.y = float(y);
    pointer.justPressed[0] = justPressed;
    panel.Frame();
  }
};

TEST(FrontEndButton, FramesOfAButton) {
  struct Step {
    int x, y;
    bool pressed;
    int presses;  // after the frame
  };
  struct Case {
    const char* name;
    bool enabled;
    std::vector<Step> steps;
  } cases[] = {
      // The hit test of a frame sees the pointer where the previous frame put it.
      {"a press over it fires once", true, {{15, 15, false, 0}, {15, 15, true, 1}, {15, 15, false, 1}}},
      {"a held press fires once", true, {{15, 15, false, 0}, {15, 15, true, 1}, {15, 15, false, 1}, {15, 15, false, 1}}},
      {"pressing outside then moving on does nothing", true, {{50, 50, true, 0}, {15, 15, false, 0}, {15, 15, false, 0}}},
      {"disabled does nothing", false, {{15, 15, false, 0}, {15, 15, true, 0}}},
      {"edges are strict", true, {{30, 15, false, 0}, {30, 15, true, 0}}},
  };
  for (const Case& c : cases) {
    ButtonRig rig;
    rig.element.SetEnabled(c.enabled);
    int i = 0;
    for (const Step& s : c.steps) {
      rig.Frame(s.x, s.y, s.pressed);
      EXPECT_EQ(rig.press.n, s.presses) << c.name << ", frame " << i++;
    }
    if (!c.enabled) EXPECT_FALSE(rig.element.IsHovered()) << c.name;
  }
}

TEST(FrontEndButton, ContainersRunInOrderAndInactiveOnesFreeze) {
  Counter a, b;
  Element ea(nullptr, nullptr, &a), eb(nullptr, nullptr, &b);
  Container inner, outer;
  inner.Add(&eb);
  outer.Add(&ea);
  outer.Add(&inner);
  outer.Frame();
  EXPECT_EQ(a.n, 1);
  EXPECT_EQ(b.n, 1);
  inner.SetActive(false);
  outer.Frame();
  EXPECT_EQ(a.n, 2);
  EXPECT_EQ(b.n, 1);  // frozen, although its own flag stays set
  EXPECT_TRUE(eb.IsActive());
  inner.SetZ(5);
  EXPECT_EQ(eb.GetZ(), 5);
}

}  // namespace
