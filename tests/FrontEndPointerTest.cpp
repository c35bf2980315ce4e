#include <gtest/gtest.h>

#include "engine/input/RawInput.h"
#include "engine/window/FocusState.h"
#include "frontend/MousePointer.h"
#include "platform/Cursor.h"
#include "tests/InputTestSupport.h"

namespace {

// One main-loop pass: the cursor moved by (dx, dy) since the last poll.
void Pass(MousePointer& p, int dx, int dy) {
  SetCursorPos(kMouseCentreX + dx, kMouseCentreY + dy);
  PollInput();
  p.Poll();
}

TEST(FrontEndPointer, MovesHalfTheMouseAndStaysInTheMenuArea) {
  InputLayerScope input;
  gFocusState = kFocusFull;
  MousePointer p;
  p.SetX(320);
  p.SetY(240);
  Pass(p, 0, 0);  // the first focused poll reports no movement
  struct Step {
    int dx, dy;
    int x, y;
  } steps[] = {
      {10, 0, 325, 240},   {-10, 6, 320, 243},    {3, 0, 321, 243},  // 1.5: the fraction stays
      {1, 0, 322, 243},    {2000, 2000, 626, 455}, {-3000, -3000, 0, 0},
  };
  for (const Step& s : steps) {
    Pass(p, s.dx, s.dy);
    EXPECT_EQ(p.GetX(), s.x) << s.dx << "," << s.dy;
    EXPECT_EQ(p.GetY(), s.y) << s.dx << "," << s.dy;
  }
  EXPECT_FLOAT_EQ(p.dx, -1500.0f);  // the movement applied: half the mouse's
}

TEST(FrontEndPointer, ButtonFlagsFrameByFrame) {
  InputLayerScope input;
  gFocusState = kFocusFull;
  MousePointer p;
  Pass(p, 0, 0);
  enum Event { kNone, kDown, kUp, kClick };
  struct Step {
    Event event;
    bool justPressed, held;
  } steps[] = {
      {kDown, true, true}, {kNone, false, true}, {kNone, false, true}, {kUp, false, false},
      {kNone, false, false},
      // Down and up between two polls: one frame pressed and held, then clear.
      {kClick, true, true}, {kNone, false, false},
  };
  int i = 0;
  for (const Step& s : steps) {
    if (s.event == kDown || s.event == kClick)
      GameMessageHook(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    if (s.event == kUp || s.event == kClick) GameMessageHook(nullptr, WM_LBUTTONUP, 0, 0);
    Pass(p, 0, 0);
    EXPECT_EQ(p.WasLeftPressed(), s.justPressed) << "step " << i;
    EXPECT_EQ(p.IsLeftButtonDown(), s.held) << "step " << i;
    ++i;
  }
}

}  // namespace
