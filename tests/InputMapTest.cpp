/*
 * Drives the input layer with synthetic key messages and cursor moves, then checks what each poll
 * reports. A test creates a map, binds actions by id, sends input, calls PollInput and looks
 * either at the raw bytes in map->events or at the ActionState array that ReadInputEvents decodes
 * from them. The first poll of a map gives the full button state and later ones just changes, so
 * many tests poll once before the input they care about. Focus and typed keys live in globals,
 * which is why each test runs inside its own InputLayerScope.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/InputMap.h"
#include "platform/Cursor.h"
#include "tests/InputTestSupport.h"
#include "tests/VirtualJoystick.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Serves both as the key sent in messages and as the modifier handed to the binders.
constexpr int kShift = 0x10;

class InputMapTest : public ::testing::Test {
 protected:
  // Constructed before SetUp and destroyed after TearDown, so the layer is running for the whole
  // test body.
  InputLayerScope input_;
};

// Spells out the report layout. Byte 0 is the total length and byte 1 the number of records. The
// pressed list follows with tag 0, a count and the ids, then the released list with tag 1. In the
// first report {0, 1, 0, 0} says one pressed, id 0, and {1, 1, 1, 0} says one released, id 1, each
// with a padding byte.
TEST_F(InputMapTest, ButtonsReportTheFullStateFirstThenChanges) {
  InputMap* map = CreateInputMap(1);
  ASSERT_NE(map, nullptr);
  BindButton(map, 0, "A", 0, 0, 'A');
  BindButton(map, 1, "B", 0, 0, 'B');
  SendKeyDown('A');
  PollInput();
  EXPECT_EQ(ReportBytes(map->events), (Bytes{10, 2, 0, 1, 0, 0, 1, 1, 1, 0}));
  PollInput();
  EXPECT_EQ(ReportBytes(map->events), (Bytes{10, 2, 0, 0, 0, 0, 1, 0, 0, 0}));
  SendKeyDown('B');
  SendKeyUp('A');
  PollInput();
  EXPECT_EQ(ReportBytes(map->events), (Bytes{10, 2, 0, 1, 1, 0, 1, 1, 0, 0}));
}

// Axis and mouse records come before the two button lists. The length is 2 + 10 + 6 + 4 + 4 = 26.
// Values are little-endian: 0xF0, 0x3F ends the double 1.0, and 0xFD, 0xFF is -3 in 16 bits.
TEST_F(InputMapTest, EveryBindKindInOneReport) {
  gFocusState = kFocusFull;
  InputMap* map = CreateInputMap(1);
  BindAxis(map, 0, "collective", 0, 0, 'Z', 'P', 0, 0);
  BindMouseDelta(map, 1);
  BindButton(map, 2, "door", 0, 0, 'B');
  BindButton(map, 3, "hoist", 0, 0, 'C');
  // A typed word shares the pressed list with the buttons. It gets no entry in the released list,
  // not even in a first report.
  BindTypedWord(map, 4, "GO");
  PollInput();  // the first focused poll reports no movement
  SendKeyDown('P');
  SendKeyDown('B');
  TypeKeys("GO");
  SetCursorPos(kMouseCentreX + 100, kMouseCentreY - 3);
  PollInput();
  // The first poll gave the full state; this one gives the changes.
  EXPECT_EQ(ReportBytes(map->events),
            (Bytes{26, 4,                                        // header
                   2, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F,           // axis 0 = +1.0
                   4, 1, 100, 0, 0xFD, 0xFF,                     // mouse 1: +100, -3
                   0, 2, 2, 4,                                   // pressed 2, 4
                   1, 0, 0, 0}));                                // released none
  ActionState states[5] = {};
  ReadInputEvents(map->events, states, 5);
  EXPECT_EQ(states[0].value, 1.0);
  EXPECT_EQ(states[1].delta.dx, 100);
  EXPECT_EQ(states[1].delta.dy, -3);
  EXPECT_EQ(states[2].counter, 1);
  EXPECT_EQ(states[4].counter, 1);
}

// With no key down, both ids appear as released. Two ids plus tag and count fill four bytes
// exactly, so no padding follows.
TEST_F(InputMapTest, FirstPollOfAnActiveMapHasEveryButton) {
  InputMap* map = CreateInputMap(1);
  BindButton(map, 0, "", 0, 0, 'A');
  BindButton(map, 1, "", 0, 0, 'B');
  PollInput();
  EXPECT_EQ(ReportBytes(map->events), (Bytes{10, 2, 0, 0, 0, 0, 1, 2, 0, 1}));
}

// A list takes 2 bytes plus one per id, rounded up to a multiple of four: 3 ids need 5 and take 8,
// 6 ids fill 8 exactly, 7 ids need 9 and take 12.
TEST_F(InputMapTest, ListsArePaddedToFourBytes) {
  struct {
    int pressed;
    Bytes list;
  } const cases[] = {
      {0, {0, 0, 0, 0}},
      {1, {0, 1, 0, 0}},
      {2, {0, 2, 0, 1}},
      {3, {0, 3, 0, 1, 2, 0, 0, 0}},
      {6, {0, 6, 0, 1, 2, 3, 4, 5}},
      {7, {0, 7, 0, 1, 2, 3, 4, 5, 6, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    // A is never released inside the loop, so each case restarts the layer instead of building on
    // the last one.
    input_.Restart();
    InputMap* map = CreateInputMap(1);
    for (int i = 0; i < c.pressed; ++i) BindButton(map, i, "", 0, 0, 'A');
    SendKeyDown('A');
    PollInput();
    // Header, pressed list and the four bytes of an empty released list. With 7 pressed that is 2
    // + 12 + 4 = 18.
    Bytes want = {static_cast<uint8_t>(2 + c.list.size() + 4), 2};
    want.insert(want.end(), c.list.begin(), c.list.end());
    want.insert(want.end(), {1, 0, 0, 0});
    EXPECT_EQ(ReportBytes(map->events), want) << c.pressed << " pressed";
  }
}

TEST_F(InputMapTest, ModifierGatesThePressButNotTheRelease) {
  InputMap* map = CreateInputMap(1);
  BindButton(map, 0, "fuel", 0, kShift, 'F');
  // Uses up the full-state report, which would otherwise list the button as released in the first
  // step.
  PollInput();
  struct Step {
    int key;
    bool down;
    int counter;  // after decoding; 9 = no event
  } const steps[] = {
      {'F', true, 9},  {'F', false, 0},    // F alone gives no press, still a release
      {kShift, true, 9}, {'F', true, 1},   // with Shift held: a press
      {kShift, false, 9}, {'F', false, 0}, // released after Shift went up
  };
  for (const Step& s : steps) {
    s.down ? SendKeyDown(s.key) : SendKeyUp(s.key);
    PollInput();
    ActionState st[1];
    // Set again before each decode, because ReadInputEvents leaves actions without a record
    // untouched. A 9 that survives therefore means no event.
    st[0].counter = 9;
    ReadInputEvents(map->events, st, 1);
    EXPECT_EQ(st[0].counter, s.counter) << "key " << s.key << (s.down ? " down" : " up");
  }
}

class InputMapAxisTest : public InputMapTest {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, since a real stick could add its own
    // position to the expected values.
    if (!VirtualJoystick::NoRealSticks()) GTEST_SKIP() << "a real joystick is attached";
  }
};

TEST_F(InputMapAxisTest, AxisSumsStickAndMouseUnlessAKeyHoldsIt) {
  constexpr double kMouse303 = 0.002 * 303 * 0.99;
  struct {
    uint32_t stickRaw;  // joystick 1 X, dead zone on
    int mouseDx;
    int stickAxis, mouseAxis;
    int modifier;  // 0 none
    std::vector<int> keys;
    double want;
  } const cases[] = {
      {55268, 0, 1, 1, 0, {}, 0.7},
      {55268, 303, 1, 1, 0, {}, 1.0},
      {55268, -303, 1, 1, 0, {}, 0.7 - kMouse303},
      {55268, 303, 13, 3, 0, {}, -1.0},
      {55268, 0, 1, 1, 0, {'Z'}, -1.0},
      {55268, 0, 1, 1, 0, {'P'}, 1.0},
      {55268, 0, 1, 1, 0, {'P', 'Z'}, -1.0},
      {55268, 0, 1, 1, kShift, {'P'}, 0.7},
      {55268, 0, 1, 1, kShift, {kShift, 'P'}, 1.0},
      {55268, 0, 21, 5, 0, {}, 0.0},
      {10268, 0, 13, 0, 0, {}, 0.7},
  };
  for (const auto& c : cases) {
    // Created before Restart so that the input layer initialises with the virtual stick already
    // present.
    VirtualJoystick stick(4, 4, 1);
    input_.Restart();
    gFocusState = kFocusFull;
    stick.Axis(0, c.stickRaw);
    InputMap* map = CreateInputMap(1);
    BindAxis(map, 0, "", 0, c.modifier, 'Z', 'P', c.stickAxis, c.mouseAxis);
    // The first focused poll reports no mouse movement, so it must come before the cursor is
    // moved.
    PollInput();
    for (int k : c.keys) SendKeyDown(k);
    SetCursorPos(kMouseCentreX + c.mouseDx, kMouseCentreY);
    PollInput();
    ActionState st[1] = {};
    ReadInputEvents(map->events, st, 1);
    EXPECT_NEAR(st[0].value, c.want, 1e-9)
        << "stick " << c.stickAxis << " mouse " << c.mouseAxis << " dx " << c.mouseDx;
    // Restart does not touch the focus state, so it is put back here to the value InputLayerScope
    // starts with.
    gFocusState = 0;
  }
}

// Progress through the word survives a poll: "HEL" and then "I" fires. A second "I" does not, a
// wrong letter inside the word breaks it, and a stray letter in front does not matter.
TEST_F(InputMapTest, TypedWordFiresOncePerTyping) {
  InputMap* map = CreateInputMap(1);
  BindTypedWord(map, 3, "HELI");
  struct {
    const char* typed;
    bool fires;
  } const steps[] = {
      {"HEL", false}, {"I", true},     {"I", false},  {"HELI", true},
      {"HEXLI", false}, {"XHELI", true}, {"", false},
  };
  for (const auto& s : steps) {
    TypeKeys(s.typed);
    PollInput();
    ActionState st[4] = {};
    ReadInputEvents(map->events, st, 4);
    EXPECT_EQ(st[3].counter, s.fires ? 1 : 0) << "after typing \"" << s.typed << "\"";
  }
}

// Both maps bind the same word, but just the one created last reports it. The older map's lists
// stay empty, so a typed word is used up by the first map that takes it.
TEST_F(InputMapTest, TheNewestMapTakesATypedWordFirst) {
  InputMap* older = CreateInputMap(1);
  InputMap* newer = CreateInputMap(1);
  BindTypedWord(older, 0, "GO");
  BindTypedWord(newer, 0, "GO");
  TypeKeys("GO");
  PollInput();
  EXPECT_EQ(ReportBytes(newer->events), (Bytes{10, 2, 0, 1, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(ReportBytes(older->events), (Bytes{10, 2, 0, 0, 0, 0, 1, 0, 0, 0}));
}

TEST_F(InputMapTest, AnInactiveMapIsNeverEvaluated) {
  InputMap* map = CreateInputMap(0);
  BindButton(map, 0, "", 0, 0, 'A');
  BindMouseDelta(map, 1);
  SendKeyDown('A');
  PollInput();
  PollInput();
  // The whole buffer is compared, length byte included: an inactive map does not get even an empty
  // report. Decoding such a buffer must leave the counters at 5.
  uint8_t zero[kInputEventsSize] = {};
  EXPECT_EQ(std::memcmp(map->events, zero, sizeof zero), 0);
  ActionState st[2];
  st[0].counter = 5;
  st[1].counter = 5;
  ReadInputEvents(map->events, st, 2);
  EXPECT_EQ(st[0].counter, 5);
  EXPECT_EQ(st[1].counter, 5);
}

// Ids run from 0 to 255. A refused bind returns 0 and leaves usedCount alone.
TEST_F(InputMapTest, BindersCheckTheActionId) {
  InputMap* map = CreateInputMap(1);
  for (int id : {-1, 256, 1000}) {
    EXPECT_EQ(BindButton(map, id, "x", 0, 0, 'A'), 0) << id;
    EXPECT_EQ(BindAxis(map, id, "x", 0, 0, 0, 0, 1, 0), 0) << id;
    EXPECT_EQ(BindMouseDelta(map, id), 0) << id;
    EXPECT_EQ(BindTypedWord(map, id, "x"), 0) << id;
  }
  EXPECT_EQ(map->usedCount, 0);
  EXPECT_EQ(BindButton(nullptr, 0, "x", 0, 0, 'A'), 0);
  // Names are cut to 19 characters, here just after the blank that follows "longer".
  EXPECT_EQ(BindButton(map, 255, "a name much longer than nineteen", 0, 0, 'A'), 1);
  // usedCount is the highest bound id plus one, not the number of bindings: a single bind at 255
  // makes it 256.
  EXPECT_EQ(map->usedCount, 256);
  EXPECT_STREQ(map->bindings[255].name, "a name much longer ");
  // Binding an id again replaces what was there. For a typed word, the name field holds the word
  // itself.
  EXPECT_EQ(BindTypedWord(map, 255, "WORD"), 1);
  EXPECT_EQ(map->bindings[255].kind, InputBindingKind::TypedWord);
  EXPECT_STREQ(map->bindings[255].name, "WORD");
}

// The length is one byte, so a report can't exceed 255 bytes. Axes stop after 24 records: 2 + 240
// + 8 for the two lists is 250, and one more would make 260. Buttons stop at 246 pressed ids: 2 +
// 248 + 4 is 254, and another id would round the list up by four.
TEST_F(InputMapTest, TheReportNeverOutgrowsItsBuffer) {
  InputMap* axes = CreateInputMap(1);
  InputMap* buttons = CreateInputMap(1);
  InputMap* mixed = CreateInputMap(1);
  for (int i = 0; i < kInputMapSlots; ++i) {
    BindAxis(axes, i, "", 0, 0, 0, 'A', 0, 0);
    BindButton(buttons, i, "", 0, 0, 'A');
    if (i % 2)
      BindButton(mixed, i, "", 0, 0, 'A');
    else
      BindMouseDelta(mixed, i);
  }
  SendKeyDown('A');
  // The first pass covers the full-state report, the second the report of changes.
  for (int poll = 0; poll < 2; ++poll) {
    PollInput();
    for (InputMap* map : {axes, buttons, mixed}) {
      const uint8_t* e = map->events;
      // Walk the records: they must end exactly at the length.
      int pos = 2;
      for (int r = 0; r < e[1]; ++r) {
        ASSERT_LT(pos, e[0]);
        uint8_t tag = e[pos];
        // Button lists have no fixed size, so it is worked out from the count byte: 3 ids give (2
        // + 3 + 3) / 4 * 4 = 8.
        pos += tag == kAxisRecord         ? 10
               : tag == kMouseDeltaRecord ? 6
                                          : (2 + e[pos + 1] + 3) / 4 * 4;
      }
      EXPECT_EQ(pos, e[0]);
      // No key goes up in this test, so the released list is empty and its tag sits exactly four
      // bytes before the end.
      EXPECT_EQ(e[e[0] - 4], kReleasedRecord) << "the lists always close the report";
      if (poll == 0 && map == buttons) {
        EXPECT_EQ(e[3], 246) << "pressed ids that fit";
      }
      ActionState st[kInputMapSlots] = {};
      ReadInputEvents(e, st, kInputMapSlots);
    }
  }
  ActionState st[kInputMapSlots] = {};
  ReadInputEvents(axes->events, st, kInputMapSlots);
  EXPECT_EQ(st[23].value, 1.0);
  EXPECT_EQ(st[24].value, 0.0) << "records that would not fit are left out";
}

// The array has 8 elements but the call is told 4, so a write past the limit would land where the
// test can see it. Ids 4 to 7 cover a pressed button, an axis, a mouse delta and a released
// button.
TEST_F(InputMapTest, ReadInputEventsSkipsActionsBeyondTheArray) {
  gFocusState = kFocusFull;
  InputMap* map = CreateInputMap(1);
  BindButton(map, 1, "", 0, 0, 'A');
  BindButton(map, 4, "", 0, 0, 'A');
  BindAxis(map, 5, "", 0, 0, 0, 'A', 0, 0);
  BindMouseDelta(map, 6);
  BindButton(map, 7, "", 0, 0, 'B');
  SendKeyDown('A');
  PollInput();
  ActionState st[8];
  for (auto& s : st) s.counter = 42;
  ReadInputEvents(map->events, st, 4);
  EXPECT_EQ(st[1].counter, 1);
  for (int i : {4, 5, 6, 7}) EXPECT_EQ(st[i].counter, 42) << i;
}

// Each call also advances the counter, so it belongs once per frame. Zero reads as Released and
// then counts down through Idle: 0, -1, -2, -3. One reads as Pressed and counts up through Held:
// 1, 2, 3, 4.
TEST_F(InputMapTest, ButtonStateCountsFrames) {
  using P = ButtonPhase;
  struct {
    int32_t counter;
    std::vector<P> phases;
    int32_t after;
  } const cases[] = {
      {0, {P::Released, P::Idle, P::Idle}, -3},
      {1, {P::Pressed, P::Held, P::Held}, 4},
      {-5, {P::Idle}, -6},
      {7, {P::Held}, 8},
  };
  for (const auto& c : cases) {
    ActionState st[1];
    st[0].counter = c.counter;
    for (size_t i = 0; i < c.phases.size(); ++i)
      EXPECT_EQ(ButtonState(st, 0), c.phases[i]) << "counter " << c.counter << " call " << i;
    EXPECT_EQ(st[0].counter, c.after);
  }
  ActionState st[1] = {};
  // A negative id answers Idle and leaves the array unchanged.
  EXPECT_EQ(ButtonState(st, -1), P::Idle);
  EXPECT_EQ(st[0].counter, 0);
}

TEST_F(InputMapTest, HoldingAKeyIsOnePressWhateverTheRepeats) {
  InputMap* map = CreateInputMap(1);
  BindButton(map, 0, "", 0, 0, 'W');
  ActionState st[1] = {};
  std::vector<ButtonPhase> phases;
  // st must outlive the frames. While a key is held the report has no entry for it, and the
  // counter advanced by ButtonState is what turns Pressed into Held.
  auto frame = [&] {
    PollInput();
    ReadInputEvents(map->events, st, 1);
    phases.push_back(ButtonState(st, 0));
  };
  frame();
  SendKeyDown('W');
  frame();
  for (int i = 0; i < 3; ++i) {
    SendKeyDown('W', true);
    SendKeyDown('W', true);
    frame();
  }
  SendKeyUp('W');
  frame();
  frame();
  using P = ButtonPhase;
  EXPECT_EQ(phases, (std::vector<P>{P::Released, P::Pressed, P::Held, P::Held, P::Held,
                                    P::Released, P::Idle}));
  // The six repeat messages add nothing to the typed keys: just the first press is recorded.
  EXPECT_EQ(gTypedKeyIndex, 1);
  EXPECT_EQ(gTypedKeys[0], 'W');
}

// Down and up both arrive before one poll. The press is reported at once and the release is kept
// for the next poll, so a quick tap is not lost.
TEST_F(InputMapTest, AKeyTappedBetweenPollsCountsAsOnePress) {
  InputMap* map = CreateInputMap(1);
  BindButton(map, 0, "", 0, 0, 'K');
  PollInput();
  SendKeyDown('K');
  SendKeyUp('K');
  ActionState states[1] = {};
  std::vector<ButtonPhase> phases;
  PollInput();
  EXPECT_EQ(ReportBytes(map->events), (Bytes{10, 2, 0, 1, 0, 0, 1, 0, 0, 0}));
  ReadInputEvents(map->events, states, 1);
  phases.push_back(ButtonState(states, 0));
  PollInput();
  EXPECT_EQ(ReportBytes(map->events), (Bytes{10, 2, 0, 0, 0, 0, 1, 1, 0, 0}));
  ReadInputEvents(map->events, states, 1);
  phases.push_back(ButtonState(states, 0));
  PollInput();
  ReadInputEvents(map->events, states, 1);
  phases.push_back(ButtonState(states, 0));
  using P = ButtonPhase;
  EXPECT_EQ(phases, (std::vector<P>{P::Pressed, P::Released, P::Idle}));
  EXPECT_EQ(gTypedKeyIndex, 1);
  EXPECT_EQ(gTypedKeys[0], 'K');
}

}  // namespace
