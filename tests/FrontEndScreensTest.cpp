/*
 * Checks page switching, selection groups, capacities and small actions on toy objects, without
 * picture files. A behaviour asks for a switch by writing to the shared FrontEndState;
 * RunMenuFrame carries it out at the end of the frame by changing which panel is active. The page
 * then shown takes the screenEntered flag in the next frame's Update.
 */
#include <gtest/gtest.h>

#include "frontend/FrontEndState.h"
#include "frontend/screens/Screen.h"
#include "frontend/screens/StartScreen.h"
#include "frontend/widgets/SelectionGroup.h"

namespace {

struct Counter : Behaviour {
  int n = 0;
  void Act(Element&) override { ++n; }
};

// A page that records its entry work and holds one element whose behaviour
// is the action the test wants run inside the frame.
class ToyPage : public Screen {
 public:
  int Build() override {
    panel_.Add(&element);
    return 1;
  }
  // An active page clears the flag as it takes it, so one switch gives one entry. Its own check
  // comes before UpdateChildren, and a hidden page leaves the flag for its children.
  int Update() override {
    if (panel_.IsActive() && context_->screenEntered) {
      context_->screenEntered = 0;
      ++entries;
    }
    UpdateChildren();
    return 1;
  }
  void Adopt(std::unique_ptr<Screen> child) { AddChild(std::move(child)); }
  Element element;
  int entries = 0;
};

TEST(FrontEndScreens, PageSwitchesLandAtTheFramesEnd) {
  FrontEndState fe;
  Container root;
  ToyPage top;
  top.SetContext(&fe);
  top.Build();
  auto owned = std::make_unique<ToyPage>();
  // The raw pointer is taken before ownership moves to top, and stays good for as long as top
  // lives.
  ToyPage* a = owned.get();
  top.Adopt(std::move(owned));
  auto owned2 = std::make_unique<ToyPage>();
  ToyPage* b = owned2.get();
  top.Adopt(std::move(owned2));
  root.Add(&top.Panel());
  root.Add(&a->Panel());
  root.Add(&b->Panel());
  // The test starts with one page shown; the panels hang side by side under root, so each has to
  // be hidden by itself.
  a->Panel().SetActive(false);
  b->Panel().SetActive(false);
  // Cleared by hand so that the entries counted below come from the switch alone.
  fe.screenEntered = 0;

  // Two requests in one frame: the later wins; nothing moves during it.
  GoToScreenAction toA(&a->Panel(), &top.Panel(), &fe), toB(&b->Panel(), &top.Panel(), &fe);
  // Makes both requests within one Act and then notes whether the watched panel is still active,
  // which a check after the frame could not tell.
  struct Both : Behaviour {
    Behaviour *first, *second;
    Container* watch;
    bool activeDuring = false;
    void Act(Element& e) override {
      first->Act(e);
      second->Act(e);
      activeDuring = watch->IsActive();
    }
  } both;
  both.first = &toA;
  both.second = &toB;
  both.watch = &top.Panel();
  top.element.SetBehaviour(&both);
  RunMenuFrame(top, root, fe, nullptr, false, true);
  EXPECT_TRUE(both.activeDuring);
  EXPECT_FALSE(top.Panel().IsActive());
  EXPECT_FALSE(a->Panel().IsActive());
  EXPECT_TRUE(b->Panel().IsActive());
  EXPECT_EQ(fe.switchTo, nullptr);
  EXPECT_EQ(fe.switchFrom, nullptr);
  // The next frame: the page now shown takes the entry flag.
  Behaviour idle;
  top.element.SetBehaviour(&idle);
  // b is shown from here on and its element takes part in frames, so it gets a behaviour that does
  // nothing.
  b->element.SetBehaviour(&idle);
  RunMenuFrame(top, root, fe, nullptr, false, true);
  EXPECT_EQ(b->entries, 1);
  EXPECT_EQ(a->entries, 0);
  EXPECT_EQ(fe.screenEntered, 0);
  // A switch to the page already shown leaves it shown.
  GoToScreenAction stay(&b->Panel(), &b->Panel(), &fe);
  b->element.SetBehaviour(&stay);
  RunMenuFrame(top, root, fe, nullptr, false, true);
  EXPECT_TRUE(b->Panel().IsActive());
  // Called on top, which is itself hidden already, it must still reach the child b.
  top.DeactivateTree();
  EXPECT_FALSE(b->Panel().IsActive());
}

TEST(FrontEndScreens, SelectionGroups) {
  Surface on, off;
  Element e[3];
  SelectionGroup g;
  for (Element& m : e) g.Add(&m, &on, &off);
  Element stranger;
  // The steps build on each other's state. -2 marks an unused column because -1 is a real result,
  // meaning nothing selected; act 9 stands for the element outside the group.
  struct Step {
    const char* what;
    int select, act, count;  // -2: not used
    int selected;
    Surface* images[3];
  } steps[] = {
      {"select 1", 1, -2, -2, 1, {nullptr, &on, nullptr}},
      {"click 2", -2, 2, -2, 2, {nullptr, &off, &on}},
      {"click the selected", -2, 2, -2, 2, {nullptr, &off, &on}},
      {"click a stranger", -2, 9, -2, 2, {nullptr, &off, &on}},
      {"shrink to 2", -2, -2, 2, 1, {nullptr, &on, &on}},
      {"shrink to 0", -2, -2, 0, -1, {nullptr, &on, &on}},
  };
  for (const Step& s : steps) {
    if (s.select != -2) g.Select(s.select);
    if (s.act == 9) g.Act(stranger);
    else if (s.act != -2) g.Act(e[s.act]);
    // Shrinking to 2 drops the selected index 2, so the selection falls back to 1 and that member
    // gets the "on" image. The dropped member keeps its own "on" image, as it is no longer
    // touched. Shrinking to 0 gives -1 and changes no image.
    if (s.count != -2) g.SetCount(s.count);
    EXPECT_EQ(g.GetSelected(), s.selected) << s.what;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(e[i].GetImage(), s.images[i]) << s.what << " " << i;
  }
  // The 11th member is dropped.
  SelectionGroup full;
  Element many[11];
  for (Element& m : many) full.Add(&m, &on, &off);
  EXPECT_EQ(full.Count(), 10);
}

TEST(FrontEndScreens, TriggerAndChildCapacities) {
  Container c;
  Element e;
  // The same element is added over and over: duplicates count towards the limit of 250, and the
  // 251st is ignored.
  for (int i = 0; i < 251; ++i) c.Add(&e);
  EXPECT_EQ(c.ChildCount(), 250);
  HitTest t(nullptr, nullptr);
  for (int i = 0; i < 51; ++i) e.AddTrigger(&t);
  EXPECT_EQ(e.TriggerCount(), 50);
}

}  // namespace

namespace {

TEST(FrontEndScreens, SmallActions) {
  FrontEndState fe;
  Element e;
  int32_t v = 0;
  SetIntAction(&v, 7).Act(e);
  EXPECT_EQ(v, 7);
  Surface zero, one;
  Surface* images[2] = {&zero, &one};
  Element arrow;
  struct Case {
    int32_t start;
    int step;
    int32_t after;
  } cases[] = {{0, 1, 1}, {1, 1, 0}, {0, -1, 1}, {1, -1, 0}};
  // Two values wrap in both directions: 1 + 1 gives 0 and 0 - 1 gives 1. The arrow takes the image
  // of the new value, not the old one.
  for (const Case& c : cases) {
    int32_t value = c.start;
    ToggleArrowAction(&arrow, images, c.step, &fe, &value).Act(e);
    EXPECT_EQ(value, c.after);
    EXPECT_EQ(arrow.GetImage(), images[c.after]);
  }
  fe.screenEntered = 0;
  RequestStateAction(&fe, 5).Act(e);
  EXPECT_EQ(fe.requestedState, 5);
  // Asking for a state also raises the entry flag, so the page shown next does its entry work.
  EXPECT_EQ(fe.screenEntered, 1);
}

}  // namespace
