/*
 * Checks the timed still pictures and the loading bar by reading pixels back from an in-memory 640
 * by 480 surface. The picture fixture aims the picture code at that surface and at a clock the
 * tests move by hand, so a load starts a deadline and a later draw is judged by both its return
 * value and its pixels. The bar fixture loads generated menu bitmaps and gives the bar a flip
 * callback that records how many columns are filled, so redraws can be counted and measured.
 * Picture state, clock, target and headless mode outlive a test, which is why setup and teardown
 * set and clear them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/window/Display.h"
#include "frontend/media/LoadingScreen.h"
#include "frontend/media/Pictures.h"
#include "frontend/screens/FrontEndObjects.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Surface.h"
#include "platform/Thread.h"
#include "tests/GoldenImage.h"
#include "tests/TestSupport.h"
#include "tools/BmpWriter.h"
#include "tools/DemoMenus.h"

namespace {

std::atomic<uint32_t> gVirtualNow{0};
uint32_t VirtualClock() { return gVirtualNow.load(); }

void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

uint32_t RgbAt(const DisplaySurface& s, int x, int y) { return UnpackRgb(s.Format(), s.PixelAt(x, y)); }

// Pictures drawn on a back buffer of their own against a virtual clock.
class TimedPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenLog("pictures.log", "pictures test");
    ResetPictures();
    SetPictureClock(VirtualClock);
    SetPictureTarget(&back_);
    gVirtualNow = 0xFFFFF000u;  // the deadline lies beyond the tick count's wrap
  }
  // The picture code holds a raw pointer to back_, so the target is cleared here, before the
  // fixture's members are destroyed.
  void TearDown() override {
    ResetPictures();
    SetPictureClock(nullptr);
    SetPictureTarget(nullptr);
  }
  ScopedTempDir dir_;
  DisplaySurface back_{640, 480, PixelFormat::Xrgb8888};
};

TEST_F(TimedPictures, DrawnBeforeTheDeadlineNotAfter) {
  WriteFile("Intro.bmp", EncodeBmp24(4, 2, {0x102030, 0x102030, 0x102030, 0x102030, 0x102030,
                                            0x102030, 0x102030, 0x102030}));
  ASSERT_EQ(LoadIntroPicture("Intro.bmp", 4.0), 1);
  // Loaded at 0xFFFFF000 for 4.0 seconds, the picture ends at 0xFFFFFFA0: 3999 ms still draws and
  // 4000 ms does not. At 9000 ms the clock has wrapped to 0x1328, numerically below the deadline,
  // so a plain less-than comparison would show the picture again.
  struct Step {
    uint32_t after;
    int drawn;
  } steps[] = {{0, 1}, {3999, 1}, {4000, 0}, {9000, 0}};
  const uint32_t start = gVirtualNow;
  for (const Step& s : steps) {
    gVirtualNow = start + s.after;
    // Clearing first keeps a colour left by the previous step from passing as a fresh draw. Screen
    // pixel (11, 21) is pixel (1, 1) of a picture drawn at (10, 20).
    back_.Fill(nullptr, 0);
    EXPECT_EQ(DrawIntroPicture(10, 20), s.drawn) << s.after;
    EXPECT_EQ(RgbAt(back_, 11, 21), s.drawn ? 0x102030u : 0u) << s.after;
  }
  // A second load into the same picture fails.
  EXPECT_EQ(LoadIntroPicture("Intro.bmp", 4.0), 0);
}

TEST_F(TimedPictures, AnEightBitFileKeepsItsColoursAndBlackIsTransparent) {
  const std::vector<uint32_t> palette = {0x000000, 0xC02020, 0x20C040, 0x080808};
  // Each pixel uses its own palette entry, so screen column 100 + i must show colour i of the
  // palette.
  WriteFile("Outro.bmp", EncodeBmp8(4, 1, {0, 1, 2, 3}, palette));
  ASSERT_EQ(LoadOutroPicture("Outro.bmp", 5.0), 1);
  back_.Fill(nullptr, PackRgb(back_.Format(), 0x556677));
  EXPECT_EQ(DrawOutroPicture(100, 50), 1);
  EXPECT_EQ(RgbAt(back_, 100, 50), 0x556677u);  // pure black lets the back show
  EXPECT_EQ(RgbAt(back_, 101, 50), 0xC02020u);
  EXPECT_EQ(RgbAt(back_, 102, 50), 0x20C040u);
  EXPECT_EQ(RgbAt(back_, 103, 50), 0x080808u);  // near-black is drawn
  // The clock wraps from 0xFFFFF000 to 0x388 here, exactly at the end of the five seconds.
  gVirtualNow = gVirtualNow + 5000;
  EXPECT_EQ(DrawOutroPicture(100, 50), 0);
}

TEST_F(TimedPictures, AMissingOrDamagedFileSkipsItsState) {
  EXPECT_EQ(LoadIntroPicture("Intro.bmp", 4.0), 0);
  EXPECT_EQ(DrawIntroPicture(0, 0), 0);
  std::string bytes = EncodeBmp24(8, 8, std::vector<uint32_t>(64, 0x808080));
  // Half the file still holds a complete header but not all pixel rows, so the loader has to
  // notice the missing data rather than a bad header.
  WriteFile("Outro.bmp", bytes.substr(0, bytes.size() / 2));
  EXPECT_EQ(LoadOutroPicture("Outro.bmp", 5.0), 0);
  EXPECT_EQ(DrawOutroPicture(0, 0), 0);
  EXPECT_EQ(ShowStartupLogos(0, 0), 0);
}

// The loading bar over the generated menu pictures; every flip is a frame
// dump of the bar's row.
class LoadingBarFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHeadlessForTests(true);
    std::string error;
    ASSERT_TRUE(GenerateDemoMenus(dir_.Path(), error)) << error;
    OpenLog("loading.log", "loading bar test");
    // FilledColumns samples at kBarX and kBarY without adding a menu origin, so the origin has to
    // be zero.
    gMenuOriginX = gMenuOriginY = 0;
    backdrop_ = std::make_unique<BitmapSurface>(PixelFormat::Xrgb8888,
                                                "FRONTEND\\sharedfiles\\background.bmp");
    empty_ = std::make_unique<BitmapSurface>(PixelFormat::Xrgb8888,
                                             "FRONTEND\\SharedFiles\\loading_0.bmp");
    full_ = std::make_unique<BitmapSurface>(PixelFormat::Xrgb8888,
                                            "FRONTEND\\SharedFiles\\loading_1.bmp");
  }
  void TearDown() override { SetHeadlessForTests(false); }
  // The columns of the bar's middle row that show the full bar's fill.
  int FilledColumns() const {
    // The centre colour of the full bitmap stands for the fill. The count is right only while the
    // empty bitmap does not use that colour in the same row.
    const uint32_t fill = RgbAt(full_surface(), full_->GetWidth() / 2, full_->GetHeight() / 2);
    int n = 0;
    for (int x = 0; x < empty_->GetWidth(); ++x)
      n += RgbAt(back_, LoadingBar::kBarX + x, LoadingBar::kBarY + full_->GetHeight() / 2) == fill;
    return n;
  }
  const DisplaySurface& full_surface() const { return *full_->GetDDSurface(); }
  // The bar receives raw pointers to the fixture's surfaces and a callback that captures this, so
  // it must not be used after the fixture is gone. Tests keep it in a local variable for that
  // reason.
  std::unique_ptr<LoadingBar> MakeBar(int32_t total) {
    return std::make_unique<LoadingBar>(&back_, backdrop_.get(), empty_.get(), full_.get(), total,
                                        [this] { dumps_.push_back(FilledColumns()); });
  }

  ScopedTempDir dir_;
  DisplaySurface back_{640, 480, PixelFormat::Xrgb8888};
  std::unique_ptr<BitmapSurface> backdrop_, empty_, full_;
  std::vector<int> dumps_;
};

TEST_F(LoadingBarFrames, GrowsOnlyAndRedrawsOnlyOnAChange) {
  auto bar = MakeBar(2320);
  bar->Begin();
  ASSERT_EQ(dumps_.size(), 2u);  // both buffers: the empty bar
  EXPECT_EQ(dumps_[0], 0);
  EXPECT_EQ(dumps_[1], 0);
  const int w = bar->FullWidth();
  ASSERT_GT(w, 100);
  struct Step {
    int32_t steps;
    bool redraw;
  } steps[] = {{0, false}, {5, false}, {1160, true}, {1160, false}, {1161, false},
               {800, false},  // a lower count never shrinks the bar
               {2320, true}, {5000, false}};
  // Only a change in whole pixels redraws. With a 300-pixel bar, 5 steps of 2320 come to 0.6 pixel
  // and still show nothing, 1160 gives 150, and 1161 gives 150.1, which is the same width. 5000 is
  // held at the total, where the bar is already full.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.steps);
    const size_t before = dumps_.size();
    EXPECT_EQ(bar->Step(s.steps), s.redraw);
    EXPECT_EQ(dumps_.size(), before + (s.redraw ? 1 : 0));
  }
  // Half of 2320 shows half the bar; a start with more steps than the
  // stored total shows a full bar.
  ASSERT_EQ(dumps_.size(), 4u);
  EXPECT_NEAR(dumps_[2], w / 2, 2);
  EXPECT_NEAR(dumps_[3], w, 2);
  EXPECT_EQ(bar->ShownWidth(), w);
}

TEST_F(LoadingBarFrames, ATotalBelowOneCountsAsOneAndTheBlockIsNotWritten) {
  // Zero steps in total would leave no ratio to draw; raised to one, the first step fills the bar.
  int32_t stored = 0;
  auto bar = MakeBar(stored);
  bar->Begin();
  EXPECT_EQ(bar->Total(), 1);
  EXPECT_EQ(stored, 0);
  EXPECT_TRUE(bar->Step(1));
  EXPECT_EQ(bar->ShownWidth(), bar->FullWidth());
}

TEST_F(LoadingBarFrames, TheLoopStopsOnItsFlag) {
  auto bar = MakeBar(100);
  std::atomic<int32_t> count{0};
  Thread thread;
  ASSERT_EQ(thread.Start([&](Thread& self) { RunLoadingBar(*bar, self, [&] { return count.load(); }); }), 1);
  count = 50;
  // Wait for the half bar, however slow the machine.
  for (int i = 0; i < 20000 && bar->ShownWidth() == 0; ++i) SleepMs(1);
  // The count is only ever 0 or 50, so the first non-zero width is already the half bar. The join
  // must come before bar and count leave scope, because the thread uses both by reference.
  thread.StopAndJoin();
  EXPECT_FALSE(thread.Running());
  EXPECT_NEAR(bar->ShownWidth(), bar->FullWidth() / 2, 1);
}

TEST_F(LoadingBarFrames, GoldenHalfFull) {
  auto bar = MakeBar(2320);
  bar->Begin();
  bar->Step(1160);
  struct Back {
    const DisplaySurface& s;
    uint32_t Rgb(int x, int y) const { return RgbAt(s, x, y); }
  };
  EXPECT_TRUE(MatchesGolden("loading_half", CaptureImage(Back{back_}, 640, 480)));
}

}  // namespace
