/*
 * Opens a Display on a fresh AppWindow in the order driver, cooperative level, mode, and then
 * inspects the primary, back and work surfaces it made. The tests cover which modes are accepted,
 * how lost surfaces come back, how a flipped frame reaches the window and how release clears both
 * the Display and the global pointers. Mode lists can be replaced through a process-wide hook,
 * which the fixture puts back after each test. Fatal device errors run in child processes because
 * they end the program.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/window/AppWindow.h"
#include "engine/window/Display.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

namespace {

// Stops at the first non-zero pixel. A surface without pixels passes too, so sizes have to be
// checked separately.
bool AllZero(const DisplaySurface* s) {
  for (int y = 0; y < s->Height(); ++y)
    for (int x = 0; x < s->Width(); ++x)
      if (s->PixelAt(x, y)) return false;
  return true;
}

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.Create();
    ASSERT_NE(window_.GetHandle(), nullptr);
  }
  // The replacement mode list is global and outlives the Display objects, so without this one
  // test's list would decide the modes of the next test.
  void TearDown() override { SetDisplayModesForTests(nullptr); }

  // As start-up opens it.
  int Open(Display& d, int device, int w, int h, int bpp) {
    d.SelectDriver(device);
    d.SetCooperativeLevel(kCoopExclusive | kCoopFullScreen | kCoopAllowReboot);
    return d.SetMode(w, h, bpp);
  }

  AppWindow window_;
};

// Result 0 is success and 1 a refusal. Either dimension below the minimum turns the whole request
// into 640 x 480, so 639 x 480 succeeds, but 641 x 480 is large enough to be taken literally and
// is refused rather than rounded to a near mode.
TEST_F(DisplayTest, ModesThatCanAndCannotBeSet) {
  struct Case {
    int w, h, bpp;
    int result;
    int gotW, gotH;
    PixelFormat format;
  } cases[] = {
      {640, 480, 16, 0, 640, 480, PixelFormat::Rgb565},
      {800, 600, 32, 0, 800, 600, PixelFormat::Xrgb8888},
      {1024, 768, 16, 0, 1024, 768, PixelFormat::Rgb565},
      // Below 640 x 480 the menus would start off-screen: 640 x 480 instead.
      {320, 200, 16, 0, 640, 480, PixelFormat::Rgb565},
      {639, 480, 32, 0, 640, 480, PixelFormat::Xrgb8888},
      {640, 0, 16, 0, 640, 480, PixelFormat::Rgb565},
      {-5, -5, 16, 0, 640, 480, PixelFormat::Rgb565},
      {640, 480, 8, 1, 0, 0, PixelFormat::Rgb565},
      {640, 480, 24, 1, 0, 0, PixelFormat::Rgb565},
      {641, 480, 16, 1, 0, 0, PixelFormat::Rgb565},
      {7680, 4320, 16, 1, 0, 0, PixelFormat::Rgb565},  // beyond the desktop
  };
  for (const Case& c : cases) {
    // A new Display for each row, so a refused mode is seen with zero size and no surfaces left by
    // the row before.
    Display d(window_.GetHandle());
    EXPECT_EQ(Open(d, 0, c.w, c.h, c.bpp), c.result) << c.w << "x" << c.h << "x" << c.bpp;
    EXPECT_EQ(d.Width(), c.gotW);
    EXPECT_EQ(d.Height(), c.gotH);
    // In refused rows the format column is only a filler; the continue keeps it from being
    // compared.
    if (c.result != 0) {
      EXPECT_EQ(d.ChosenMode(), -1);
      EXPECT_EQ(d.GetPrimary(), nullptr);
      continue;
    }
    ASSERT_GE(d.ChosenMode(), 0);
    EXPECT_EQ(d.Mode(d.ChosenMode()).width, c.gotW);
    ASSERT_NE(d.GetPrimary(), nullptr);
    ASSERT_NE(d.GetBackBuffer(), nullptr);
    ASSERT_NE(d.GetWorkSurface(), nullptr);
    EXPECT_EQ(d.GetPrimary()->Format(), c.format);
    EXPECT_EQ(d.GetBackBuffer()->Width(), c.gotW);
    EXPECT_EQ(d.GetWorkSurface()->Height(), c.gotH);
    EXPECT_TRUE(AllZero(d.GetPrimary()));
    EXPECT_TRUE(AllZero(d.GetBackBuffer()));
    EXPECT_TRUE(AllZero(d.GetWorkSurface()));
  }
}

TEST_F(DisplayTest, DriverOutsideTheListIsDriverZero) {
  Display d(window_.GetHandle());
  ASSERT_EQ(d.DriverCount(), 1);
  EXPECT_FALSE(d.Driver(0).hasGuid);
  // Only driver 0 exists, so index 5 has to fall back to it and the mode must still open.
  EXPECT_EQ(Open(d, 5, 640, 480, 16), 0);
  EXPECT_EQ(d.ChosenDriver(), 0);
  EXPECT_NE(d.GetDirectDraw(), nullptr);
  EXPECT_EQ(d.GetDirectDraw2(), d.GetDirectDraw());
}

TEST_F(DisplayTest, ModeListRules) {
  // The later of two equal listings is chosen.
  std::vector<DisplayModeInfo> twice = {{640, 480, 16}, {800, 600, 16}, {640, 480, 16}};
  SetDisplayModesForTests(&twice);
  {
    Display d(window_.GetHandle());
    EXPECT_EQ(Open(d, 0, 640, 480, 16), 0);
    // Entries 0 and 2 both match 640 x 480 x 16; the index tells which one was taken, which the
    // size alone could not.
    EXPECT_EQ(d.ChosenMode(), 2);
  }
  // Only the first 100 are kept: the 101st cannot be chosen.
  std::vector<DisplayModeInfo> many;
  // Widths run from 640 to 739, so index 99 is 739 x 480 and the 800 x 600 entry added next lands
  // at index 100, just past the limit.
  for (int i = 0; i < 100; ++i) many.push_back({640 + i, 480, 16});
  many.push_back({800, 600, 32});
  SetDisplayModesForTests(&many);
  {
    Display d(window_.GetHandle());
    EXPECT_EQ(Open(d, 0, 800, 600, 32), 1);
    EXPECT_EQ(d.ModeCount(), kMaxDisplayModes);
    // The same Display is used again after its refusal: a failed SetMode must leave it able to set
    // a listed mode.
    EXPECT_EQ(d.SetMode(739, 480, 16), 0);
    EXPECT_EQ(d.ChosenMode(), 99);
  }
}

TEST_F(DisplayTest, FlipRestoresLostSurfacesFirst) {
  Display d(window_.GetHandle());
  ASSERT_EQ(Open(d, 0, 640, 480, 16), 0);
  // Filled before the surfaces are marked lost: the colour can reach the primary only if restoring
  // keeps the back buffer's pixels and happens before the flip.
  d.GetBackBuffer()->Fill(nullptr, 0x07E0);
  d.GetPrimary()->MarkLost();
  d.GetBackBuffer()->MarkLost();
  d.Flip();
  EXPECT_FALSE(d.GetPrimary()->IsLost());
  EXPECT_FALSE(d.GetBackBuffer()->IsLost());
  EXPECT_EQ(d.GetPrimary()->PixelAt(10, 10), 0x07E0u) << "flipped after the restore";

  // A non-zero fill first, so that finding zeros afterwards shows the clear really ran on the
  // restored surface.
  d.GetWorkSurface()->Fill(nullptr, 5);
  d.GetWorkSurface()->MarkLost();
  d.ClearWorkSurface();
  EXPECT_FALSE(d.GetWorkSurface()->IsLost());
  EXPECT_TRUE(AllZero(d.GetWorkSurface()));
}

TEST_F(DisplayTest, FramesReachTheWindow) {
  Display d(window_.GetHandle());
  ASSERT_EQ(Open(d, 0, 640, 480, 32), 0);
  d.GetBackBuffer()->Fill(nullptr, 0x00FF00);
  d.Flip();
  std::vector<uint32_t> shown;
  int w = 0, h = 0;
  ASSERT_EQ(CapturePresentedImage(shown, &w, &h), 1);
  // Index of the middle pixel, row times width plus column: for a 640 x 480 capture it is 240 *
  // 640 + 320 = 153920. The cast widens the product before it is formed.
  EXPECT_EQ(shown[static_cast<size_t>(h / 2) * w + w / 2], 0x00FF00u);
}

TEST_F(DisplayTest, ReleaseIsSafeToRepeat) {
  Display d(window_.GetHandle());
  ASSERT_EQ(Open(d, 0, 640, 480, 16), 0);
  // KeepDisplayObjects takes its pointers from gDisplay, so this must be set first. It points at a
  // local and has to be null again before d goes out of scope.
  gDisplay = &d;
  KeepDisplayObjects();
  EXPECT_EQ(gBackBuffer, d.GetBackBuffer());
  EXPECT_EQ(gDirectDraw2, d.GetDirectDraw2());
  ReleaseDisplayObjects();
  EXPECT_EQ(gBackBuffer, nullptr);
  EXPECT_EQ(gPrimarySurface, nullptr);
  EXPECT_EQ(gDirectDraw, nullptr);
  EXPECT_EQ(gDirectDraw2, nullptr);
  EXPECT_EQ(d.GetPrimary(), nullptr);
  EXPECT_EQ(d.GetDirectDraw(), nullptr);
  // Repeated with the globals already null, then on the Display directly, then once more without a
  // Display: none of these may touch an object that has been released.
  ReleaseDisplayObjects();
  d.Release();
  gDisplay = nullptr;
  ReleaseDisplayObjects();
  // The window is usable again as a plain window.
  std::vector<uint32_t> shown;
  int w = 0, h = 0;
  EXPECT_EQ(CapturePresentedImage(shown, &w, &h), 1);
}

// The device failures end the program with their box and a failure status.
TEST(DisplayDeathTest, DeviceFailuresAreFatal) {
  // The threadsafe style runs the test binary again for the child instead of going on from a plain
  // fork, which matters when the parent may already have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The block runs in the child, so the headless switch does not reach later tests. The pattern is
  // matched against the child's stderr, so the box's title and text must be written there.
  EXPECT_EXIT(
      {
        SetHeadlessForTests(true);
        Display d(nullptr);
        d.SelectDriver(0);
        d.SetCooperativeLevel(kCoopExclusive | kCoopFullScreen);
      },
      ::testing::ExitedWithCode(1), "DirectDraw Information.*Couldn't set Cooperative level!");
  // No cooperative level is set here, so the failure comes from the zero width and not from the
  // missing window.
  EXPECT_EXIT(
      {
        SetHeadlessForTests(true);
        Display d(nullptr);
        d.SelectDriver(0);
        d.CreateSurface(0, 10);
      },
      ::testing::ExitedWithCode(1), "Couldn't create surface!");
}

}  // namespace
