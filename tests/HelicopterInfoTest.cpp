/*
 * Tests the helicopter page, reached from the start screen, and the animation it plays. The tests
 * write an FLC file or leave it out, build the screens, click through to the page and step a
 * virtual clock by hand. What was played is read from the animation's frame number and from a
 * pixel of the drawn surface. The animation file must be written before Build, because the page is
 * built there.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/language/Language.h"
#include "engine/window/Display.h"
#include "frontend/FrontEndState.h"
#include "frontend/MousePointer.h"
#include "frontend/Screens.h"
#include "frontend/media/HelicopterInfoScreen.h"
#include "frontend/screens/FrontEndObjects.h"
#include "platform/MessageBox.h"
#include "tests/GoldenImage.h"
#include "tests/TestSupport.h"
#include "tools/DemoIntroPictures.h"
#include "tools/DemoMenus.h"
#include "tools/FlicWriter.h"

namespace {

// Milliseconds. Time moves only when a test changes this, so a click or a drawn frame takes no
// time.
std::atomic<uint32_t> gNow{0};
uint32_t VirtualClock() { return gNow.load(); }

// Frame k of the small animation is one colour throughout: palette entry k.
constexpr int kW = 16, kH = 12, kFrames = 10;
// No channel overflows into its neighbour up to the last frame: k = 10 gives 0x748EA8. The ten
// colours therefore all differ, and one pixel is enough to identify a frame.
uint32_t FrameColour(int k) { return 0x102030u + uint32_t(k) * 0x0A0B0Cu; }

std::string SmallFlc() {
  std::vector<std::vector<uint8_t>> pictures;
  // Entries that no frame uses keep this dark grey, which matches none of the frame colours.
  std::vector<uint32_t> palette(256, 0x080808);
  for (int k = 1; k <= kFrames; ++k) {
    pictures.emplace_back(size_t(kW * kH), uint8_t(k));
    palette[size_t(k)] = FrameColour(k);
  }
  return EncodeFlc(kW, kH, pictures, palette);
}

// The start screen with the helicopter page over the generated menu
// pictures and an animation the test writes, on a virtual clock.
class HelicopterInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHeadlessForTests(true);
    std::string error;
    ASSERT_TRUE(GenerateDemoMenus(dir_.Path(), error)) << error;
    OpenLog("menu.log", "helicopter info test");
    // The rows are global, so their values are saved here in order and written back by TearDown.
    // Fixed numbers keep the page's picture the same from run to run.
    for (HeadlineRow& row : gHeadlineRows) {
      saved_.push_back(row.value);
      row.value = row.id % 2 == 0 ? 28 : 36;
    }
    gNow = 1000;
  }
  void TearDown() override {
    for (size_t i = 0; i < saved_.size(); ++i) gHeadlineRows[i].value = saved_[i];
    SetHeadlessForTests(false);
  }
  void WriteAnimation(const std::string& bytes) {
    std::filesystem::create_directories("frontend");
    std::ofstream("frontend/heli.flc", std::ios::binary)
        .write(bytes.data(), std::streamsize(bytes.size()));
  }
  void Build() {
    target_ = std::make_unique<DisplaySurface>(640, 480, PixelFormat::Xrgb8888);
    gMenuOriginX = gMenuOriginY = 0;
    objects_.Create(fe_, nullptr, target_.get(), nullptr, &pointer_);
    start_.SetContext(&fe_);
    // The page is the start screen's fourth child; its clock is set before
    // the start screen builds it.
    HelicopterInfoScreen::SetDefaultClock(VirtualClock);
    start_.Build();
    // The default clock is needed just while the page is built; clearing it keeps the virtual
    // clock from reaching screens built later.
    HelicopterInfoScreen::SetDefaultClock(nullptr);
    page_ = static_cast<HelicopterInfoScreen*>(start_.Child(3));
    ASSERT_NE(page_, nullptr);
  }
  void Frame(int x, int y, bool press = false) {
    pointer_.x = float(x);
    pointer_.y = float(y);
    pointer_.justPressed[0] = press;
    RunMenuFrame(start_, *fe_.rootPanel, fe_, nullptr, false, true);
  }
  // Three frames: the pointer arrives, the button goes down for a single frame, and the press is
  // cleared again.
  void ClickAt(int x, int y) {
    Frame(x, y);
    Frame(x, y, true);
    Frame(x, y);
  }
  void Open() {
    ClickAt(120, 286);
    ASSERT_TRUE(page_->Panel().IsActive());
  }
  void ExpectStill();
  // A point inside the animation's picture, unpacked from the surface's format to be compared with
  // FrameColour.
  uint32_t Shown() const { return UnpackRgb(target_->Format(), target_->PixelAt(275, 108)); }

  ScopedTempDir dir_;
  std::vector<int> saved_;
  std::unique_ptr<DisplaySurface> target_;
  MousePointer pointer_;
  FrontEndState fe_;
  FrontEndObjects objects_;
  StartScreen start_;
  HelicopterInfoScreen* page_ = nullptr;
};

TEST_F(HelicopterInfo, PlaysAtFortyFramesASecondAndLoopsToTheFirstFrame) {
  WriteAnimation(SmallFlc());
  Build();
  ASSERT_EQ(page_->Animation()->GetFrameCount(), kFrames);
  Open();
  const uint32_t entered = gNow;
  // Entering decoded frame 1; frame k is due 25 (k - 1) ms later, and the
  // loop takes 250 ms.
  struct Step {
    // Milliseconds since the page was entered. The clock jumps between rows, so one menu frame may
    // have to catch up several pictures: from 25 to 124 ms it goes from frame 2 to 124 / 25 + 1 =
    // 5.
    uint32_t at;
    int frame;
  } steps[] = {{0, 1},    {24, 1},   {25, 2},  {124, 5}, {224, 9},
               {225, 10}, {249, 10}, {250, 1}, {499, 10}, {500, 1}};
  for (const Step& s : steps) {
    gNow = entered + s.at;
    Frame(600, 20);
    EXPECT_EQ(page_->Animation()->GetFrame(), s.frame) << s.at;
    // The first round shows each frame's own picture.
    if (s.at < 250) EXPECT_EQ(Shown(), FrameColour(s.frame)) << s.at;
  }
}

TEST_F(HelicopterInfo, AMinuteAwayResumesOneFrameOn) {
  WriteAnimation(SmallFlc());
  Build();
  Open();
  gNow = gNow + 100;
  Frame(600, 20);
  // After 100 ms this is frame 5, so the page must come back at 6. Had the time away counted,
  // 60100 ms would be 2404 frames, which lands on 5 again. The modulo below wraps frame 10 to 1.
  const int left = page_->Animation()->GetFrame();
  ClickAt(100, 434);  // Back
  ASSERT_TRUE(start_.Panel().IsActive());
  gNow = gNow + 60000;
  Open();
  EXPECT_EQ(page_->Animation()->GetFrame(), left % kFrames + 1);
  EXPECT_EQ(Shown(), FrameColour(left % kFrames + 1));
}

// Shared by the missing and the cut file: the page must open, stay unchanged over five seconds and
// still lead back to the start screen.
void HelicopterInfo::ExpectStill() {
  Build();
  EXPECT_EQ(page_->Animation()->GetFrameCount(), 0);
  Open();
  const uint32_t before = Shown();
  gNow = gNow + 5000;
  Frame(600, 20);
  EXPECT_EQ(page_->Animation()->GetFrame(), 0);
  EXPECT_EQ(Shown(), before);
  ClickAt(100, 434);
  EXPECT_TRUE(start_.Panel().IsActive());
}

TEST_F(HelicopterInfo, AMissingAnimationLeavesThePageStill) { ExpectStill(); }

TEST_F(HelicopterInfo, ACutAnimationIsRefusedWithOneLine) {
  // The FLC header takes 128 bytes, so the file ends after a whole header but within the data that
  // follows.
  WriteAnimation(SmallFlc().substr(0, 300));
  ExpectStill();
  const std::string log = ReadTestFile("menu.log");
  EXPECT_NE(log.find("FLIC file refused"), std::string::npos) << log;
}

TEST_F(HelicopterInfo, GoldenPageAtAFixedFrame) {
  WriteAnimation(BuildHeliFlc());
  Build();
  ASSERT_EQ(page_->Animation()->GetFrameCount(), kHeliAnimationFrames);
  Open();
  // Sixteen frame times of 25 ms, 400 ms in all, after the first frame: frame 17.
  gNow = gNow + 16 * 25;
  Frame(500, 60);
  EXPECT_EQ(page_->Animation()->GetFrame(), 17);
  EXPECT_TRUE(MatchesGolden("heli_info",
                            CaptureImage(
                                [this] {
                                  // Gives the display surface the Rgb(x, y) that CaptureImage asks
                                  // for. It holds a reference, so the surface must outlive the
                                  // capture.
                                  struct B {
                                    const DisplaySurface& s;
                                    uint32_t Rgb(int x, int y) const {
                                      return UnpackRgb(s.Format(), s.PixelAt(x, y));
                                    }
                                  };
                                  return B{*target_};
                                }(),
                                640, 480)));
}

}  // namespace
