/*
 * Checks joystick capture, caps and position reads, the input device list and force feedback
 * start-up against virtual sticks. Constructing a VirtualJoystick attaches it and destroying it
 * detaches it; the tests capture a slot, then read it. Captures outlive the test body, so the
 * fixture releases them afterwards, when the body's sticks are already gone.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/input/DirectInput.h"
#include "engine/input/ForceFeedback.h"
#include "platform/Joystick.h"
#include "tests/VirtualJoystick.h"

namespace {

class JoystickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests use fixed slot numbers, which a real stick could occupy in place of a virtual one.
    if (!VirtualJoystick::NoRealSticks()) GTEST_SKIP() << "a real joystick is attached";
  }
  void TearDown() override {
    for (int i = 0; i < kJoystickSlots; ++i) ReleaseJoystickCapture(i);
  }
};

TEST_F(JoystickTest, CapsFollowTheStick) {
  // The arguments are axes, buttons and hats. Slots follow the order of creation: full is slot 0,
  // plain slot 1.
  VirtualJoystick full(4, 6, 1), plain(2, 2, 0);
  ASSERT_TRUE(full.Ok() && plain.Ok());
  ASSERT_EQ(CaptureJoystick(0), 1);
  ASSERT_EQ(CaptureJoystick(1), 1);
  JoystickCaps a{}, b{};
  ASSERT_EQ(GetJoystickCaps(0, &a), 1);
  ASSERT_EQ(GetJoystickCaps(1, &b), 1);
  EXPECT_TRUE(a.hasZ && a.hasR && a.hasPov);
  EXPECT_EQ(a.buttonCount, 6);
  EXPECT_FALSE(b.hasZ || b.hasR || b.hasPov);
}

TEST_F(JoystickTest, AbsentOrUnknownSticksAreNotCaptured) {
  EXPECT_EQ(CaptureJoystick(0), 0);
  EXPECT_EQ(CaptureJoystick(2), 0);
  EXPECT_EQ(CaptureJoystick(-1), 0);
  JoystickPosition p{};
  EXPECT_EQ(GetJoystickPosition(0, &p), 0);
}

TEST_F(JoystickTest, PositionReadsAxesButtonsAndHat) {
  VirtualJoystick stick(4, 8, 1);
  ASSERT_EQ(CaptureJoystick(0), 1);
  JoystickPosition p{};
  ASSERT_EQ(GetJoystickPosition(0, &p), 1);
  EXPECT_EQ(p.x, 32768u);
  EXPECT_EQ(p.pov, kJoystickPovCentered);

  stick.Axis(0, 0);
  stick.Axis(1, 65535);
  stick.Axis(2, 49152);
  stick.Axis(3, 1000);
  stick.Button(0, true);
  stick.Button(2, true);
  stick.Button(7, true);
  ASSERT_EQ(GetJoystickPosition(0, &p), 1);
  EXPECT_EQ(p.x, 0u);
  EXPECT_EQ(p.y, 65535u);
  EXPECT_EQ(p.z, 49152u);
  EXPECT_EQ(p.r, 1000u);
  // Button n sets bit n: buttons 0, 2 and 7 give 1 + 4 + 128 = 0x85.
  EXPECT_EQ(p.buttons, 0x85u);

  // Hundredths of a degree clockwise from up: right and down together is 135 degrees, so 13500.
  // Centred needs a value of its own, as 0 already means up.
  struct {
    uint8_t hat;
    uint32_t pov;
  } const cases[] = {
      {SDL_HAT_UP, 0},          {SDL_HAT_RIGHTUP, 4500},    {SDL_HAT_RIGHT, 9000},
      {SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000},    {SDL_HAT_LEFTDOWN, 22500},
      {SDL_HAT_LEFT, 27000},    {SDL_HAT_LEFTUP, 31500},    {SDL_HAT_CENTERED, 65535},
  };
  for (const auto& c : cases) {
    stick.Hat(c.hat);
    ASSERT_EQ(GetJoystickPosition(0, &p), 1);
    EXPECT_EQ(p.pov, c.pov) << "hat " << int(c.hat);
  }
}

TEST_F(JoystickTest, AxesTheStickLacksReadZero) {
  VirtualJoystick stick(2, 1, 0);
  ASSERT_EQ(CaptureJoystick(0), 1);
  JoystickPosition p{};
  ASSERT_EQ(GetJoystickPosition(0, &p), 1);
  // A missing axis reads 0, not the 32768 of a centred one.
  EXPECT_EQ(p.z, 0u);
  EXPECT_EQ(p.r, 0u);
  EXPECT_EQ(p.pov, kJoystickPovCentered);
}

TEST_F(JoystickTest, AStickThatWentAwayFailsTheRead) {
  // Held by pointer so that it can be destroyed while its slot is still captured.
  auto stick = std::make_unique<VirtualJoystick>(2, 1, 0);
  ASSERT_EQ(CaptureJoystick(0), 1);
  stick.reset();
  JoystickPosition p{};
  EXPECT_EQ(GetJoystickPosition(0, &p), 0);
}

TEST_F(JoystickTest, DeviceListKeepsTheFirstTen) {
  std::unique_ptr<VirtualJoystick> sticks[9];
  for (auto& s : sticks) s = std::make_unique<VirtualJoystick>(2, 1, 0);
  DirectInput input(nullptr);
  ASSERT_TRUE(input.HasInterface());
  EXPECT_EQ(input.DeviceCount(), kMaxInputDevices);
  EXPECT_STREQ(input.DeviceName(0), "Keyboard");
  // Indices start at 0, so the count itself is one past the end.
  EXPECT_EQ(input.DeviceName(kMaxInputDevices), nullptr);
}

TEST_F(JoystickTest, NoForceFeedbackWithoutAForceFeedbackStick) {
  VirtualJoystick stick(2, 2, 1);  // virtual sticks have no force feedback
  int window = 0;
  EXPECT_EQ(InitForceFeedback(nullptr, &window), 0);
  // Both calls must cope with a start that failed.
  ReacquireForceFeedback();
  ReleaseForceFeedback();
  // Once started the subsystem stays up, so the event pump never meets a
  // torn-down joystick lock.
  EXPECT_NE(SDL_WasInit(SDL_INIT_HAPTIC), 0u);
  ReleaseForceFeedback();
}

}  // namespace
