/*
 * Checks that the keyboard takes its state from the platform's recorded key state only when
 * polled, how focus changes delay that, and how failed set-up ends the program; a last test covers
 * mouse coordinates and the left button. Key state and focus are globals shared by the tests, so
 * the fixture resets them on both sides of each keyboard test.
 */
#include <gtest/gtest.h>

#include "engine/input/DirectInput.h"
#include "engine/input/Keyboard.h"
#include "engine/window/FocusState.h"
#include "engine/window/Mouse.h"
#include "platform/KeyCodes.h"
#include "platform/MessageBox.h"

namespace {

constexpr uint8_t kEscape = 0x01;
// The extended flag is the high bit: 0x48 + 0x80 = 0xC8.
constexpr uint8_t kUpArrow = 0xC8;  // extended 0x48

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHeadlessForTests(true);
    ClearKeyState();
    gFocusState = kFocusFull;
  }
  void TearDown() override {
    ClearKeyState();
    gFocusState = 0;
    SetHeadlessForTests(false);
  }
  DirectInput input_{nullptr};
  // Only its address is used, as a window that is not null.
  int window_ = 0;
};

TEST_F(KeyboardTest, ReadsThePlatformKeyStateAtEachPoll) {
  Keyboard keyboard(&input_, &window_);
  RecordKeyState(kEscape, true);
  EXPECT_FALSE(keyboard.IsKeyDown(kEscape)) << "only a poll takes the state";
  keyboard.Poll();
  EXPECT_TRUE(keyboard.IsKeyDown(kEscape));
  EXPECT_FALSE(keyboard.IsKeyDown(kUpArrow));
  RecordKeyState(kEscape, false);
  RecordKeyState(kUpArrow, true);
  keyboard.Poll();
  EXPECT_FALSE(keyboard.IsKeyDown(kEscape));
  EXPECT_TRUE(keyboard.IsKeyDown(kUpArrow));
  // Codes outside 0 to 255 read as not down.
  EXPECT_FALSE(keyboard.IsKeyDown(-1));
  EXPECT_FALSE(keyboard.IsKeyDown(256));
}

TEST_F(KeyboardTest, AKeyPressedAndReleasedBetweenPollsIsReadDownOnce) {
  Keyboard keyboard(&input_, &window_);
  keyboard.Poll();
  RecordKeyState(kEscape, true);
  // The release must not erase a press that no poll has seen yet: the next poll reports the key
  // down, the one after it up.
  RecordKeyState(kEscape, false);
  keyboard.Poll();
  EXPECT_TRUE(keyboard.IsKeyDown(kEscape));
  keyboard.Poll();
  EXPECT_FALSE(keyboard.IsKeyDown(kEscape));
  // A held key stays down; its release shows at the next poll.
  RecordKeyState(kEscape, true);
  keyboard.Poll();
  keyboard.Poll();
  EXPECT_TRUE(keyboard.IsKeyDown(kEscape));
  RecordKeyState(kEscape, false);
  keyboard.Poll();
  EXPECT_FALSE(keyboard.IsKeyDown(kEscape));
}

TEST_F(KeyboardTest, TheFirstPollBackInTheForegroundKeepsThePreviousState) {
  Keyboard keyboard(&input_, &window_);
  RecordKeyState(kEscape, true);
  keyboard.Poll();
  gFocusState = kFocusActive;  // focus lost
  RecordKeyState(kEscape, false);
  // Without full focus a poll leaves the old state alone, so the release goes unseen.
  keyboard.Poll();
  EXPECT_TRUE(keyboard.IsKeyDown(kEscape));
  gFocusState = kFocusFull;
  keyboard.Poll();
  EXPECT_TRUE(keyboard.IsKeyDown(kEscape)) << "the device is only taken back";
  keyboard.Poll();
  EXPECT_FALSE(keyboard.IsKeyDown(kEscape));
}

using KeyboardDeathTest = KeyboardTest;

TEST_F(KeyboardDeathTest, AKeyboardThatCannotBeSetUpEndsTheProgram) {
  // This style runs the test again in a fresh child process, fixture included.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  DirectInput* noInput = nullptr;
  // Both messages must appear in this order: set-up goes on after the device fails and exits at
  // the cooperative level.
  EXPECT_EXIT({ Keyboard k(noInput, &window_); }, ::testing::ExitedWithCode(1),
              "Couldn't create DirectInputDevice object!(.|\n)*"
              "\\[Keyboard Information\\] Couldn't set Cooperative level!");
  EXPECT_EXIT({ Keyboard k(&input_, nullptr); }, ::testing::ExitedWithCode(1),
              "\\[Keyboard Information\\] Couldn't set Cooperative level!");
}

TEST(Mouse, PositionIsReadAsWholePixelsTowardZero) {
  Mouse m;
  m.SetX(12);
  m.SetY(-7);
  EXPECT_EQ(m.GetX(), 12);
  EXPECT_EQ(m.GetY(), -7);
  // Truncation differs from rounding down below zero: -0.5 gives 0 and -1.5 gives -1.
  struct {
    float x;
    int whole;
  } const cases[] = {{319.9f, 319}, {-0.5f, 0}, {-1.5f, -1}, {0.0f, 0}};
  for (const auto& c : cases) {
    m.x = c.x;
    EXPECT_EQ(m.GetX(), c.whole) << c.x;
  }
  EXPECT_FALSE(m.IsLeftButtonDown());
  // A pressed button is marked by the high bit, 0x80.
  m.buttons[0] = 0x80;
  EXPECT_TRUE(m.IsLeftButtonDown());
}

}  // namespace
