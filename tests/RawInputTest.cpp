/*
 * Drives the input layer from its edges and checks the shared tables it fills. Key and mouse
 * messages go through GameMessageHook into gKeyTable and the typed-key ring; PollInput then
 * compares that table with gPreviousKeyTable, reads the cursor and the joysticks, and leaves
 * values for MouseAxisValue and StickAxisValue. The tables are globals, so looped tests that need
 * a clean start call input_.Restart() per case, and the joystick tests build their virtual sticks
 * before Restart so that it finds them. One test sends real SDL events through the platform thread
 * instead of calling the hook itself.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/DirectInput.h"
#include "engine/input/InputMap.h"
#include "engine/input/Keyboard.h"
#include "platform/Cursor.h"
#include "platform/KeyCodes.h"
#include "platform/MessageQueue.h"
#include "platform/Window.h"
#include "tests/InputTestSupport.h"
#include "tests/TestSupport.h"
#include "tests/VirtualJoystick.h"

namespace {

// The scope member is built afresh for each test, so no key, ring entry or stick value carries
// over from one test to the next.
class RawInputTest : public ::testing::Test {
 protected:
  InputLayerScope input_;
};

TEST_F(RawInputTest, MessagesSetAndClearKeyTableEntries) {
  // A genuine key release carries both bits in lParam. The hook looks at the previous-state bit
  // for releases as well as for repeats, which is why one row below sends a WM_KEYUP without it.
  constexpr intptr_t kUp = kKeyPreviousStateBit | kKeyTransitionBit;
  struct {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    int entry;     // key-table entry to look at
    // The value before is poked straight into the table, so a release row can start from a held
    // key without sending a press first, which would also write to the ring.
    uint8_t before, after;
    int typed;     // the ring entry written, -1 none
  } const cases[] = {
      {WM_KEYDOWN, 'A', 1, 'A', 0, 1, 'A'},
      {WM_KEYDOWN, 'A', 1 | kKeyPreviousStateBit, 'A', 0, 0, -1},  // a repeat
      {WM_SYSKEYDOWN, VK_MENU, 1, VK_MENU, 0, 1, VK_MENU},
      {WM_KEYDOWN, 164, 1, 164, 0, 1, 164},
      {WM_KEYDOWN, 0xBA, 1, 164, 0, 0, 0xBA},  // 165 and up: the ring only
      {WM_KEYDOWN, 0x141, 1, 'A', 0, 1, 'A'},  // the low byte is the key
      {WM_KEYUP, 'A', 1 | kUp, 'A', 1, 0, -1},
      {WM_KEYUP, 'A', 1, 'A', 1, 1, -1},  // no previous-state bit: ignored
      {WM_SYSKEYUP, VK_MENU, 1 | kUp, VK_MENU, 1, 0, -1},
      {WM_LBUTTONDOWN, 0, 0, VK_LBUTTON, 0, 1, -1},
      {WM_LBUTTONDBLCLK, 0, 0, VK_LBUTTON, 0, 1, -1},
      {WM_LBUTTONUP, 0, 0, VK_LBUTTON, 1, 0, -1},
      {WM_RBUTTONDOWN, 0, 0, VK_RBUTTON, 0, 1, -1},
      {WM_RBUTTONDBLCLK, 0, 0, VK_RBUTTON, 0, 1, -1},
      {WM_RBUTTONUP, 0, 0, VK_RBUTTON, 1, 0, -1},
      {WM_MBUTTONDOWN, 0, 0, VK_MBUTTON, 0, 1, -1},
      {WM_MBUTTONDBLCLK, 0, 0, VK_MBUTTON, 0, 1, -1},
      {WM_MBUTTONUP, 0, 0, VK_MBUTTON, 1, 0, -1},
  };
  for (const auto& c : cases) {
    input_.Restart();
    // This has to follow Restart, which would otherwise wipe the starting value. In the 0xBA row
    // the entry watched is 164, the last one that keys fill, to show that a higher code does not
    // spill into it.
    gKeyTable[c.entry] = c.before;
    EXPECT_EQ(GameMessageHook(nullptr, c.message, c.wParam, c.lParam), 0);
    EXPECT_EQ(gKeyTable[c.entry], c.after) << std::hex << c.message << " " << c.wParam;
    // Restart puts the ring index back to 0, so an index of 1 means exactly one key was recorded
    // and it sits in slot 0. Mouse buttons, releases and repeats leave the index at 0.
    EXPECT_EQ(gTypedKeyIndex, c.typed < 0 ? 0 : 1) << std::hex << c.message << " " << c.wParam;
    if (c.typed >= 0) EXPECT_EQ(gTypedKeys[0], c.typed);
  }
}

TEST_F(RawInputTest, CdNoticesGoToTheMusic) {
  ScopedTempDir dir;
  OpenLog("input.log", "Log created....");
  GameMessageHook(nullptr, MM_MCINOTIFY, 1, 1);
  // Opening an empty name closes input.log, so its text is complete on disk before it is read
  // back.
  OpenLog("", "");
  EXPECT_EQ(ReadTestFile("input.log"), "Log created....\nCD_Notify\n");
}

TEST_F(RawInputTest, TypedKeyRingWrapsAfter32Keys) {
  // Slot i gets letter i % 26, so slot 31 holds 'F' (31 % 26 = 5). The 33rd key, 'Z', lands in
  // slot 0 over the first 'A' and leaves the index at 1, while slot 1 keeps its 'B'.
  for (int i = 0; i < 33; ++i) SendKeyDown(i < 32 ? 'A' + i % 26 : 'Z');
  EXPECT_EQ(gTypedKeyIndex, 1);
  EXPECT_EQ(gTypedKeys[0], 'Z');
  EXPECT_EQ(gTypedKeys[1], 'B');
  EXPECT_EQ(gTypedKeys[31], 'F');
}

TEST_F(RawInputTest, PollCountsTheEntriesThatChanged) {
  SendKeyDown('A');
  SendKeyDown('B');
  // The return value is the number of entries that differ from the last poll, and the poll then
  // copies the table, so asking again with no messages between gives 0.
  EXPECT_EQ(PollInput(), 2);
  EXPECT_EQ(gPreviousKeyTable[int{'A'}], 1);
  EXPECT_EQ(PollInput(), 0);
  SendKeyUp('A');
  SendKeyDown('C');
  // C goes down and up between two polls. The release is held back until a poll has seen the
  // press, so this poll counts C going down and the next one counts it coming up.
  SendKeyUp('C');
  EXPECT_EQ(PollInput(), 2) << "A up, C down: the tap is seen";
  EXPECT_EQ(PollInput(), 1) << "C up";
  EXPECT_EQ(PollInput(), 0);
}

// What each of three polls reads of an entry after the messages before it.
TEST_F(RawInputTest, APressReleasedBeforeThePollIsReadDownOnce) {
  using Messages = std::vector<std::pair<uint32_t, uintptr_t>>;
  const intptr_t kDown = 1, kUp = 1 | kKeyPreviousStateBit | kKeyTransitionBit;
  struct {
    const char* what;
    int entry;
    Messages beforeFirst, beforeSecond;
    // Values seen in gPreviousKeyTable after each of the three polls. That table is read rather
    // than gKeyTable because it holds what the poll reported, not what the messages have done
    // since.
    uint8_t read[3];
  } const cases[] = {
      {"key tap", 'K', {{WM_KEYDOWN, 'K'}, {WM_KEYUP, 'K'}}, {}, {1, 0, 0}},
      {"system key tap", VK_MENU, {{WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYUP, VK_MENU}}, {},
       {1, 0, 0}},
      {"tap, then held", 'K', {{WM_KEYDOWN, 'K'}, {WM_KEYUP, 'K'}, {WM_KEYDOWN, 'K'}}, {},
       {1, 1, 1}},
      {"held over a poll", 'K', {{WM_KEYDOWN, 'K'}}, {{WM_KEYUP, 'K'}}, {1, 0, 0}},
      {"left click", VK_LBUTTON, {{WM_LBUTTONDOWN, 0}, {WM_LBUTTONUP, 0}}, {}, {1, 0, 0}},
      {"double click", VK_LBUTTON, {{WM_LBUTTONDBLCLK, 0}, {WM_LBUTTONUP, 0}}, {}, {1, 0, 0}},
      {"right click", VK_RBUTTON, {{WM_RBUTTONDOWN, 0}, {WM_RBUTTONUP, 0}}, {}, {1, 0, 0}},
      {"middle click", VK_MBUTTON, {{WM_MBUTTONDOWN, 0}, {WM_MBUTTONUP, 0}}, {}, {1, 0, 0}},
  };
  auto send = [&](const Messages& messages) {
    for (auto [message, wParam] : messages) {
      // Only key releases need the transition bits. Mouse messages name their button and direction
      // in the message itself, so they can be sent with the plain press value.
      bool up = message == WM_KEYUP || message == WM_SYSKEYUP;
      GameMessageHook(nullptr, message, wParam, up ? kUp : kDown);
    }
  };
  for (const auto& c : cases) {
    input_.Restart();
    send(c.beforeFirst);
    PollInput();
    EXPECT_EQ(gPreviousKeyTable[c.entry], c.read[0]) << c.what;
    send(c.beforeSecond);
    PollInput();
    EXPECT_EQ(gPreviousKeyTable[c.entry], c.read[1]) << c.what;
    PollInput();
    EXPECT_EQ(gPreviousKeyTable[c.entry], c.read[2]) << c.what;
  }
}

TEST_F(RawInputTest, MouseMovesOnlyWhileFocusedAndActive) {
  // The steps build on each other: the stick value carries over, so the order matters. Each count
  // of movement adds 0.00198 and each poll first multiplies the old value by 0.99. With the centre
  // at x = 160, a cursor at 260 gives dx = 100 and a stick of 0.198; the next still poll gives
  // 0.198 * 0.99.
  struct Step {
    int focus;
    int cursorX, cursorY;  // where the cursor was moved to before the poll
    int dx, dy;
    double stickX, stickY;
    bool recentred;
  } const steps[] = {
      {0, 300, 300, 0, 0, 0.0, 0.0, false},
      {kFocusFull, 300, 300, 0, 0, 0.0, 0.0, true},  // first focused poll
      {kFocusFull, 260, 100, 100, 0, 0.198, 0.0, true},
      {kFocusFull, 160, 100, 0, 0, 0.198 * 0.99, 0.0, true},
      {kFocusFull, 160, 50, 0, -50, 0.198 * 0.99 * 0.99, -0.099, true},
      {kFocusKeyboard, 400, 100, 0, 0, 0.198 * 0.99 * 0.99 * 0.99, -0.099 * 0.99, false},
      {kFocusFull, 170, 100, 0, 0, 0.198 * 0.99 * 0.99 * 0.99 * 0.99, -0.099 * 0.99 * 0.99,
       true},
  };
  int i = 0;
  for (const Step& s : steps) {
    // The first poll after full focus is gained or regained only recentres the cursor and drops
    // the distance, as in steps 1 and 6; otherwise the pointer's travel while unfocused would
    // arrive as one jump. With keyboard focus alone the cursor is left where it is, yet the stick
    // goes on decaying.
    gFocusState = s.focus;
    SetCursorPos(s.cursorX, s.cursorY);
    PollInput();
    EXPECT_EQ(gMouseDx, s.dx) << "step " << i;
    EXPECT_EQ(gMouseDy, s.dy) << "step " << i;
    EXPECT_NEAR(MouseAxisValue(1), s.stickX, 1e-12) << "step " << i;
    EXPECT_NEAR(MouseAxisValue(2), s.stickY, 1e-12) << "step " << i;
    // Ids 3 and 4 are the same two axes with the sign turned round, so a binding can use either
    // direction.
    EXPECT_NEAR(MouseAxisValue(3), -s.stickX, 1e-12) << "step " << i;
    EXPECT_NEAR(MouseAxisValue(4), -s.stickY, 1e-12) << "step " << i;
    int x = 0, y = 0;
    GetCursorPos(&x, &y);
    EXPECT_EQ(x, s.recentred ? kMouseCentreX : s.cursorX) << "step " << i;
    EXPECT_EQ(y, s.recentred ? kMouseCentreY : s.cursorY) << "step " << i;
    ++i;
  }
}

TEST_F(RawInputTest, MouseStickStaysWithinOne) {
  gFocusState = kFocusFull;
  // Spends the first focused poll, whose movement is thrown away, so that the next one counts.
  PollInput();
  SetCursorPos(kMouseCentreX + 600, kMouseCentreY - 600);
  PollInput();
  // 600 counts would give 600 * 0.00198 = 1.188, which is cut to 1.0. The cut value is what gets
  // stored, so the next poll decays from 1.0 to 0.99 and not from 1.188.
  EXPECT_EQ(MouseAxisValue(1), 1.0);
  EXPECT_EQ(MouseAxisValue(2), -1.0);
  PollInput();
  EXPECT_DOUBLE_EQ(MouseAxisValue(1), 0.99);
}

// A window procedure that does nothing but call the hook, so the dispatched messages reach the key
// tables with no other handling in between.
intptr_t HookOnlyProc(WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) {
  return GameMessageHook(w, m, wp, lp);
}

TEST_F(RawInputTest, SdlKeyEventsReachTheTablesThroughThePlatformThread) {
  WindowClassDesc windowClass;
  windowClass.name = "Corvale 2";
  windowClass.proc = HookOnlyProc;
  windowClass.doubleClicks = true;
  WindowHandle window = CreatePlatformWindow(windowClass, "Corvale 2", kStylePopup, 0, 0, 640, 480);
  ASSERT_NE(window, nullptr);
  gFocusState = kFocusFull;
  ClearKeyState();
  DirectInput input(nullptr);
  Keyboard keyboard(&input, window);
  InputMap* map = CreateInputMap(1);
  // Action 0 follows the keypad multiply key and action 1 the left mouse button, both through
  // their key-table entries. The steps below expect phases from these two only.
  BindButton(map, 0, "", 0, 0, VK_MULTIPLY);
  BindButton(map, 1, "", 0, 0, VK_LBUTTON);
  // One round of poll and read before the steps settles both actions as released, so the first
  // phase checked is measured from a known state.
  PollInput();
  ActionState states[2] = {};
  ReadInputEvents(map->events, states, 2);
  ButtonState(states, 0);  // both start released
  ButtonState(states, 1);

  struct Step {
    uint32_t type;
    int code;  // scancode, or mouse button
    bool repeat;
    int entry;     // key-table entry
    uint8_t value;
    int typed;     // ring entries so far
    // Keyboard is asked by scan code while the key table uses virtual keys, so one event is
    // checked under both numbers. Right shift shows the difference: it fills the common VK_SHIFT
    // entry but has its own code, 0x36, here.
    uint8_t diKey;  // keyboard state checked
    bool diDown;
    ButtonPhase multiply, left;
  } const steps[] = {
      {SDL_KEYDOWN, SDL_SCANCODE_A, false, 'A', 1, 1, 0x1E, true, ButtonPhase::Idle,
       ButtonPhase::Idle},
      {SDL_KEYDOWN, SDL_SCANCODE_A, true, 'A', 1, 1, 0x1E, true, ButtonPhase::Idle,
       ButtonPhase::Idle},
      {SDL_KEYDOWN, SDL_SCANCODE_KP_MULTIPLY, false, VK_MULTIPLY, 1, 2, 0x37, true,
       ButtonPhase::Pressed, ButtonPhase::Idle},
      {SDL_KEYDOWN, SDL_SCANCODE_RSHIFT, false, VK_SHIFT, 1, 3, 0x36, true, ButtonPhase::Held,
       ButtonPhase::Idle},
      {SDL_KEYDOWN, SDL_SCANCODE_UP, false, VK_UP, 1, 4, 0xC8, true, ButtonPhase::Held,
       ButtonPhase::Idle},
      {SDL_KEYUP, SDL_SCANCODE_KP_MULTIPLY, false, VK_MULTIPLY, 0, 4, 0x37, false,
       ButtonPhase::Released, ButtonPhase::Idle},
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, false, VK_LBUTTON, 1, 4, 0x37, false,
       ButtonPhase::Idle, ButtonPhase::Pressed},
      {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, false, VK_LBUTTON, 0, 4, 0x37, false,
       ButtonPhase::Idle, ButtonPhase::Released},
  };
  int i = 0;
  for (const Step& s : steps) {
    SDL_Event e{};
    e.type = s.type;
    if (s.type == SDL_KEYDOWN || s.type == SDL_KEYUP) {
      // Events are addressed to the platform window by its id, as SDL does for real input.
      e.key.windowID = PlatformWindowId();
      e.key.state = s.type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.key.repeat = s.repeat;
      e.key.keysym.scancode = static_cast<SDL_Scancode>(s.code);
      e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
    } else {
      e.button.windowID = PlatformWindowId();
      e.button.button = static_cast<uint8_t>(s.code);
      e.button.state = s.type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    // The event is pushed to another thread. Waiting for it here lets its messages be posted
    // before the loop below drains the queue; without the wait the checks would race with it.
    ASSERT_TRUE(SyncPlatformThread());
    WindowMessage m;
    while (PeekMessage(m, true)) DispatchMessage(m);
    EXPECT_EQ(gKeyTable[s.entry], s.value) << "step " << i;
    EXPECT_EQ(gTypedKeyIndex, s.typed) << "step " << i;
    keyboard.Poll();
    EXPECT_EQ(keyboard.IsKeyDown(s.diKey), s.diDown) << "step " << i;
    // Actions are read from what the poll saw, so the poll must come after dispatching and before
    // ReadInputEvents. One poll per step is also what turns Pressed into Held on the step after.
    PollInput();
    ReadInputEvents(map->events, states, 2);
    EXPECT_EQ(ButtonState(states, 0), s.multiply) << "step " << i;
    EXPECT_EQ(ButtonState(states, 1), s.left) << "step " << i;
    ++i;
  }
  // Slot 1 holds the multiply key because the repeated A took no slot of its own.
  EXPECT_EQ(gTypedKeys[1], VK_MULTIPLY);
  DestroyPlatformWindow(window);
  // The steps never release A, shift or up, so their entries are still set here and would leak
  // into later tests.
  ClearKeyState();
}

// Skips its tests when real hardware is attached, since that would take joystick numbers the
// virtual sticks are expected to get. Skipping in SetUp keeps the test body from running.
class RawInputStickTest : public RawInputTest {
 protected:
  void SetUp() override {
    if (!VirtualJoystick::NoRealSticks()) GTEST_SKIP() << "a real joystick is attached";
  }
};

TEST_F(RawInputStickTest, AxesAreNormalisedWithAndWithoutDeadZone) {
  VirtualJoystick stick(4, 4, 1);
  input_.Restart();
  // Readings are taken from the centre, 32768, and 30000 counts are full travel; beyond that the
  // value is cut to 1. With the dead zone the first 5000 counts read 0 and the rest is stretched
  // over the remaining 25000: 49152 is 16384 off centre, so (16384 - 5000) / 25000 = 0.45536,
  // against 16384 / 30000 = 0.546133 without it.
  struct {
    uint32_t raw;
    bool deadZone;
    double want;
  } const cases[] = {
      {32768, true, 0.0},     {37768, true, 0.0},      {27768, true, 0.0},
      {37769, false, 5001.0 / 30000}, {62768, true, 1.0}, {62768, false, 1.0},
      {65535, true, 1.0},     {0, true, -1.0},         {0, false, -1.0},
      {49152, true, 0.45536}, {49152, false, 0.546133}, {10268, true, -0.7},
      {2768, false, -1.0},    {22768, false, -1.0 / 3},
  };
  for (const auto& c : cases) {
    SetAxisDeadZone(1, c.deadZone);
    stick.Axis(0, c.raw);
    PollInput();
    EXPECT_NEAR(StickAxisValue(1), c.want, 1e-6) << c.raw << (c.deadZone ? " dead zone" : "");
    // Id 13 is joystick 1's X with the sign reversed.
    EXPECT_NEAR(StickAxisValue(13), -c.want, 1e-6) << c.raw;
  }
}

TEST_F(RawInputStickTest, ZAndROfAStickThatHasThemAreRead) {
  VirtualJoystick withZR(4, 4, 0), without(2, 4, 0);
  input_.Restart();
  withZR.Axis(2, 49152);
  withZR.Axis(3, 16384);
  // Joystick 2 is silent until it has moved far enough. Going from one end to the other between
  // two polls wakes it, and the third poll is the first that reports, so the zeros below come from
  // its missing axes and not from sleep.
  without.Axis(0, 2768);
  PollInput();
  without.Axis(0, 62768);  // joystick 2 wakes up
  PollInput();
  PollInput();
  EXPECT_NEAR(StickAxisValue(3), 0.45536, 1e-6);
  EXPECT_NEAR(StickAxisValue(4), -0.45536, 1e-6);
  EXPECT_NEAR(StickAxisValue(15), -0.45536, 1e-6);
  EXPECT_EQ(StickAxisValue(7), 1.0) << "joystick 2 is awake";
  EXPECT_EQ(StickAxisValue(9), 0.0);
  EXPECT_EQ(StickAxisValue(10), 0.0);
  EXPECT_EQ(StickAxisValue(19), 0.0);
}

TEST_F(RawInputStickTest, JoystickTwoWakesWhenMovedOverHalfItsRange) {
  VirtualJoystick first(2, 4, 0), second(4, 4, 0);
  input_.Restart();
  // Values are dead-zone corrected: 44018 is 11250 off centre, so (11250 - 5000) / 25000 = 0.25.
  // What counts is the distance between the lowest and highest value seen: 0.25 to -0.25 is
  // exactly 0.5 and not enough, 0.25 to -0.3 is 0.55 and wakes the stick.
  struct {
    uint32_t x2, y2;
    double reported;  // joystick 2 X after the poll
  } const steps[] = {
      {32768, 32768, 0.0}, {44018, 32768, 0.0},  // +0.25
      {21518, 32768, 0.0},                       // -0.25: a spread of 0.5 is not enough
      {20268, 32768, 0.0},                       // -0.3: now awake, still silent
      {20268, 55268, -0.3},                      // reports from the next poll
      {32768, 32768, 0.0},
  };
  int i = 0;
  for (const auto& s : steps) {
    second.Axis(0, s.x2);
    second.Axis(1, s.y2);
    first.Axis(0, 62768);
    PollInput();
    EXPECT_NEAR(StickAxisValue(7), s.reported, 1e-9) << "step " << i;
    EXPECT_NEAR(StickAxisValue(17), -s.reported, 1e-9) << "step " << i;
    EXPECT_EQ(StickAxisValue(1), 1.0) << "joystick 1 reports from the start";
    ++i;
  }
  second.Axis(1, 55268);
  PollInput();
  EXPECT_NEAR(StickAxisValue(8), 0.7, 1e-9);
}

TEST_F(RawInputStickTest, ButtonsFillTheirKeyTableEntries) {
  VirtualJoystick first(2, 6, 0), second(2, 6, 0);
  input_.Restart();
  first.Button(0, true);
  first.Button(3, true);
  first.Button(4, true);  // only four buttons are read
  second.Button(1, true); // joystick 2 still asleep: its buttons work anyway
  PollInput();
  // Joystick 1 owns entries 0 to 3 and joystick 2 entries 4 to 7. Button 1 of the second stick is
  // entry 5, and entry 4 stays 0 although the first stick's fifth button is down.
  const uint8_t want[8] = {1, 0, 0, 1, 0, 1, 0, 0};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(gKeyTable[kFirstJoystickKey + k], want[k]) << k;
  first.Button(0, false);
  PollInput();
  EXPECT_EQ(gKeyTable[kFirstJoystickKey], 0);
}

TEST_F(RawInputStickTest, HatGivesSineAndCosineOfItsDirection) {
  VirtualJoystick first(2, 4, 1), second(2, 4, 1);
  input_.Restart();
  const double h = std::sqrt(0.5);
  // The angle runs clockwise from up, so right is 90 degrees with sine 1 and cosine 0. Centred
  // gives 0 for both, which no real direction does.
  struct {
    uint8_t hat;
    double sine, cosine;
  } const cases[] = {
      {SDL_HAT_CENTERED, 0, 0}, {SDL_HAT_UP, 0, 1},     {SDL_HAT_RIGHT, 1, 0},
      {SDL_HAT_DOWN, 0, -1},    {SDL_HAT_LEFT, -1, 0},  {SDL_HAT_RIGHTUP, h, h},
      {SDL_HAT_LEFTDOWN, -h, -h},
  };
  for (const auto& c : cases) {
    first.Hat(c.hat);
    second.Hat(c.hat);
    PollInput();
    // Ids 5 and 6 are joystick 1's hat, 11 and 12 joystick 2's. The second stick's axes never move
    // here, so its hat is read even while its axes are asleep.
    for (int base : {5, 11}) {
      EXPECT_NEAR(StickAxisValue(base), c.sine, 1e-9) << "hat " << int(c.hat) << " id " << base;
      EXPECT_NEAR(StickAxisValue(base + 1), c.cosine, 1e-9) << "hat " << int(c.hat);
    }
  }
}

TEST_F(RawInputStickTest, StickWithoutHatReportsNone) {
  VirtualJoystick stick(2, 4, 0);
  input_.Restart();
  PollInput();
  EXPECT_EQ(StickAxisValue(5), 0.0);
  EXPECT_EQ(StickAxisValue(6), 0.0);
}

TEST_F(RawInputStickTest, HatLogLineOnlyWhenTheHatChanges) {
  ScopedTempDir dir;
  OpenLog("input.log", "Log created....");
  VirtualJoystick first(2, 4, 1), second(2, 4, 1);
  input_.Restart();
  const uint8_t firstHat[] = {SDL_HAT_RIGHT, SDL_HAT_RIGHT, SDL_HAT_RIGHT, SDL_HAT_DOWN,
                              SDL_HAT_CENTERED, SDL_HAT_CENTERED, SDL_HAT_DOWN};
  for (uint8_t hat : firstHat) {
    first.Hat(hat);
    // The second hat moves only in the two steps where the first points down. Returning to centre
    // writes no line, but it is remembered, so pointing down again afterwards logs once more.
    second.Hat(hat == SDL_HAT_DOWN ? SDL_HAT_LEFT : SDL_HAT_CENTERED);
    PollInput();
  }
  OpenLog("", "");
  EXPECT_EQ(ReadTestFile("input.log"),
            "Log created....\n"
            "joy1got pov\n"
            "joy1got pov\njoy2got pov\n"
            "joy1got pov\njoy2got pov\n");
}

TEST_F(RawInputStickTest, AStickThatGoesAwayReadsZeroAndUp) {
  auto stick = std::make_unique<VirtualJoystick>(2, 4, 1);
  input_.Restart();
  stick->Axis(0, 62768);
  stick->Button(0, true);
  stick->Hat(SDL_HAT_RIGHT);
  PollInput();
  // Makes sure the stick really was read before it is removed; otherwise the zeros below would
  // prove nothing.
  ASSERT_EQ(StickAxisValue(1), 1.0);
  // Destroying the virtual stick detaches it with its axis, button and hat still set, so the next
  // poll must clear the old values itself.
  stick.reset();
  PollInput();
  EXPECT_EQ(StickAxisValue(1), 0.0);
  EXPECT_EQ(StickAxisValue(5), 0.0);
  EXPECT_EQ(gKeyTable[kFirstJoystickKey], 0);
}

}  // namespace
