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

#include <string>
#include <utility>
#include <vector>

#include "frontend/surface/Surface.h"
#include "frontend/widgets/Painters.h"
#include "platform/MessageBox.h"
#include "tests/TestSupport.h"
#include "tools/BmpWriter.h"

namespace {

// Records where the text painter puts each glyph.
struct Recorder : Painter {
  std::vector<std::pair<int, int>> at;
  void Paint(Element& e) override { at.emplace_back(e.GetX(), e.GetY()); }
};

TEST(FrontEndButton, TextPainterLinesAlignmentAndTheDepthLimit) {
  ScopedTempDir dir;
  SetHeadlessForTests(true);
  // Three glyphs of widths 2, 3, 4 and height 10: " ", "a", "|".
  std::vector<uint32_t> px(size_t(12) * 10, 0xFFFFFF);
  for (int x : {0, 1, 3, 4, 5, 7, 8, 9, 10}) px[size_t(x)] = 0xFF00FF;
  px[2] = px[6] = px[11] = 0xFF0000;
  WriteTestFile("t.bmp", EncodeBmp24(12, 10, px));
  BitmapSurface bmp(PixelFormat::Rgb565, "t.bmp");
  FontSheet sheet(&bmp, 0xFF);
  ASSERT_EQ(sheet.GetGlyphCount(), 3);
  TextSurface text(&sheet, " a|");
  Recorder inner;
  TextPainter painter(&inner);
  Behaviour idle;
  Element e(&text, &painter, &idle);
  e.SetX(100);
  e.SetY(50);
  struct Case {
    const char* s;
    int alignment, spacing;
    std::vector<std::pair<int, int>> at;
  } cases[] = {
      {"", 0, 0, {}},
      {"aa|a", 0, 0, {{100, 50}, {103, 50}, {100, 60}}},
      {"aa", 0, 1, {{100, 50}, {104, 50}}},
      // Right and centred use the whole text's width, "|" included:
      // 3 + 3 + 4 + 3 = 13.
      {"aa|a", 1, 0, {{87, 50}, {90, 50}, {87, 60}}},
      {"aa|a", 2, 0, {{94, 50}, {97, 50}, {94, 60}}},
  };
  for (const Case& c : cases) {
    inner.at.clear();
    text.SetText(c.s);
    painter.alignment = c.alignment;
    painter.spacing = c.spacing;
    e.Draw();
    EXPECT_EQ(inner.at, c.at) << c.s << " alignment " << c.alignment;
    EXPECT_EQ(e.GetX(), 100);
    EXPECT_EQ(e.GetY(), 50);
  }
  // Lines stop once they have run more than 400 pixels down.
  std::string tall;
  for (int i = 0; i < 60; ++i) tall += "a|";
  text.SetText(tall.c_str());
  painter.alignment = 0;
  painter.spacing = 0;
  inner.at.clear();
  e.Draw();
  EXPECT_EQ(inner.at.size(), 41u);
  EXPECT_EQ(inner.at.back().second, 50 + 400);
  SetHeadlessForTests(false);
}

}  // namespace
