/*
 * Runs the generated start menu frame by frame on an in-memory surface, in two pixel formats, and
 * checks panel activity, shared flags and captured pictures. The fixture writes the pictures to a
 * temporary directory; Build then ties the surface, pointer, shared objects and two screens to one
 * FrontEndState. Frame sets the pointer by hand and runs a menu frame, and ClickAt strings three
 * of these into a click. A test calls Build before Frame, because the surface and the screens do
 * not exist in usable form until then.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/language/Language.h"
#include "engine/window/Display.h"
#include "frontend/FrontEndState.h"
#include "frontend/MenuManifest.h"
#include "frontend/MousePointer.h"
#include "frontend/screens/FrontEndObjects.h"
#include "frontend/Screens.h"
#include "frontend/screens/StartScreen.h"
#include "platform/MessageBox.h"
#include "tests/GoldenImage.h"
#include "tests/TestSupport.h"
#include "tools/DemoMenus.h"

namespace {

// Gives CaptureImage an Rgb(x, y) view of a surface in either format. It holds a reference, so the
// surface has to outlive it; Capture uses it as a temporary within one call.
struct BackBuffer {
  const DisplaySurface& s;
  uint32_t Rgb(int x, int y) const { return UnpackRgb(s.Format(), s.PixelAt(x, y)); }
};

// The generated menu pictures, the shared objects over a back buffer of the
// given size and format, and the start screen built on them.
class FrontEndMenu : public ::testing::TestWithParam<PixelFormat> {
 protected:
  void SetUp() override {
    SetHeadlessForTests(true);
    std::string error;
    ASSERT_TRUE(GenerateDemoMenus(dir_.Path(), error)) << error;
    OpenLog("menu.log", "menu test");
    // The demo's [Headlines] positions without a language file.
    for (HeadlineRow& row : gHeadlineRows) {
      saved_.push_back(row.value);
      // Fixed positions keep the golden pictures independent of any language text: even ids get
      // 28, odd ids 36. The old values are saved in table order so that TearDown can put them back
      // by index.
      row.value = row.id % 2 == 0 ? 28 : 36;
    }
  }
  void TearDown() override {
    // Counting to saved_.size() matters when SetUp stops at its assertion: nothing was saved then,
    // and nothing is written back.
    for (size_t i = 0; i < saved_.size(); ++i) gHeadlineRows[i].value = saved_[i];
    SetHeadlessForTests(false);
  }
  void Build(int width = 640, int height = 480) {
    target_ = std::make_unique<DisplaySurface>(width, height, GetParam());
    // Centres the 640 x 480 menu: 1024 x 768 gives an origin of (192, 144). The origin is global,
    // so it is set anew in each Build rather than inherited from the test before.
    gMenuOriginX = (width - 640) / 2;
    gMenuOriginY = (height - 480) / 2;
    pointer_.SetX(320);
    pointer_.SetY(240);
    objects_.Create(fe_, nullptr, target_.get(), nullptr, &pointer_);
    start_.SetContext(&fe_);
    start_.Build();
    briefing_.SetContext(&fe_);
    briefing_.Build();
  }
  // A frame with the pointer at (x, y) in menu pixels; press: the left
  // button went down in it.
  void Frame(int x, int y, bool press = false) {
    pointer_.x = float(x);
    pointer_.y = float(y);
    // Rewritten each frame, so a press lasts exactly one frame.
    pointer_.justPressed[0] = press;
    RunMenuFrame(start_, *fe_.rootPanel, fe_, nullptr, false, true);
  }
  // Moves there (one frame for the pointer element to follow), then clicks.
  void ClickAt(int x, int y) {
    Frame(x, y);
    Frame(x, y, true);
    // The frame without the press lets a page opened by the click run once, which is where its
    // entry work happens.
    Frame(x, y);
  }
  GoldenImage Capture() { return CaptureImage(BackBuffer{*target_}, target_->Width(), target_->Height()); }
  // Each format has its own golden picture, since 16-bit pixels lose low colour bits: "exitbox"
  // becomes "menu_exitbox_16" or "menu_exitbox_32".
  std::string Name(const char* what) {
    return std::string("menu_") + what + (GetParam() == PixelFormat::Xrgb8888 ? "_32" : "_16");
  }

  // Members are destroyed in reverse order, so the screens and objects go before the state,
  // pointer and surface they were given.
  ScopedTempDir dir_;
  std::vector<int> saved_;
  std::unique_ptr<DisplaySurface> target_;
  MousePointer pointer_;
  FrontEndState fe_;
  FrontEndObjects objects_;
  StartScreen start_;
  BriefingScreen briefing_;
};

TEST_P(FrontEndMenu, EveryScreenBuildsFromTheInstallationWithoutAMissingFile) {
  Build();
  EXPECT_EQ(ReadTestFile("menu.log").find("not loaded"), std::string::npos)
      << ReadTestFile("menu.log");
  for (const MenuBitmap& m : kMenuBitmaps) {
    BitmapSurface b(GetParam(), m.path);
    EXPECT_EQ(b.GetHeight(), m.height) << m.path;
    if (m.role == MenuRole::Font) {
      FontSheet sheet(&b, 0xFF);
      // A font is checked by its glyph count instead of its width: one marker too few or too many
      // would shift the characters after it to the wrong glyph.
      EXPECT_EQ(sheet.GetGlyphCount(), kGlyphOrderLength) << m.path;
    } else {
      EXPECT_EQ(b.GetWidth(), m.width) << m.path;
    }
  }
  EXPECT_EQ(start_.ChildCount(), 4);
  EXPECT_TRUE(start_.Panel().IsActive());
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(start_.Child(i)->Panel().IsActive());
}

TEST_P(FrontEndMenu, TheExitBoxHoldsTheMenuUntilNoAndYesQuits) {
  Build();
  Frame(320, 240);
  ClickAt(100, 320);  // Quit
  EXPECT_EQ(fe_.exitBoxShown, 1);
  Frame(100, 320);
  EXPECT_TRUE(start_.ExitBox()->IsActive());
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(start_.MenuButton(i)->IsEnabled());
  ClickAt(100, 178);  // Single mission: dead while the box is shown
  EXPECT_TRUE(start_.Panel().IsActive());
  // No switch landed, as the panel is still active, and none is left pending.
  EXPECT_EQ(fe_.switchTo, nullptr);
  ClickAt(370, 250);  // No
  EXPECT_EQ(fe_.exitBoxShown, 0);
  Frame(370, 250);
  EXPECT_FALSE(start_.ExitBox()->IsActive());
  EXPECT_TRUE(start_.MenuButton(0)->IsEnabled());
  EXPECT_EQ(fe_.quitRequested, 0);
  ClickAt(100, 320);
  // The first frame moves the pointer element onto Yes; the second draws the box with the pointer
  // already there.
  Frame(265, 250);
  Frame(265, 250);
  EXPECT_TRUE(MatchesGolden(Name("exitbox"), Capture()));
  ClickAt(265, 250);  // Yes
  EXPECT_EQ(fe_.quitRequested, 1);
}

TEST_P(FrontEndMenu, SingleMissionOpensItsPageAndBackReturns) {
  Build();
  Frame(120, 178);
  Frame(120, 178);
  EXPECT_TRUE(MatchesGolden(Name("start_highlighted"), Capture()));
  ClickAt(120, 178);
  Screen* missions = start_.Child(1);
  EXPECT_TRUE(missions->Panel().IsActive());
  EXPECT_FALSE(start_.Panel().IsActive());
  // Set by hand so that the check below can see the start screen clear it on its return.
  fe_.campaignRunning = 1;
  ClickAt(100, 434);  // Back
  EXPECT_TRUE(start_.Panel().IsActive());
  EXPECT_EQ(fe_.campaignRunning, 0);  // cleared in the first frame shown
  ClickAt(120, 178);
  ClickAt(300, 434);  // Next
  // Next and Fly share a position, so the same click means something else once the first has
  // changed the page.
  ClickAt(300, 434);  // Fly
  EXPECT_EQ(fe_.requestedState, 2);
  // After the mission the debriefing shows the page the flight was started
  // from.
  DebriefingScreen debriefing;
  debriefing.SetContext(&fe_);
  debriefing.Build();
  // The debriefing runs as its own root; it reaches the start screen's pages through the shared
  // fe_.
  RunMenuFrame(debriefing, debriefing.Panel(), fe_, nullptr, false, false);
  EXPECT_TRUE(start_.Panel().IsActive());
  EXPECT_FALSE(missions->Panel().IsActive());
}

TEST_P(FrontEndMenu, LargeModesCentreTheMenu) {
  Build(1024, 768);
  Frame(320, 240);
  BitmapSurface backdrop(GetParam(), "FRONTEND\\sharedfiles\\background.bmp");
  // One pixel outside each corner must still be 0, while the corner pixels themselves, (192, 144)
  // and (831, 623), must match the backdrop.
  EXPECT_EQ(target_->PixelAt(191, 143), 0u);
  EXPECT_EQ(target_->PixelAt(192, 144), backdrop.GetDDSurface()->PixelAt(0, 0));
  EXPECT_EQ(target_->PixelAt(192 + 639, 144 + 479), backdrop.GetDDSurface()->PixelAt(639, 479));
  EXPECT_EQ(target_->PixelAt(192 + 640, 144 + 480), 0u);
}

TEST_P(FrontEndMenu, WrappedTextInEachFont) {
  Build();
  target_->Fill(nullptr, PackRgb(GetParam(), 0x374850));
  FontSheet* fonts[] = {fe_.smallFont, fe_.bigBlueFont, fe_.bigOrangeFont};
  const char* text =
      "The crew waits on the pad: fly to the marked place, find the person in the water "
      "and bring him back. \xC6\xD8\xC5 \xE9\xE8 \xF1 \xDF";
  Behaviour idle;
  int y = 10;
  for (FontSheet* f : fonts) {
    TextSurface t(f, fe_.smallGlyphOrder);
    char wrapped[512];
    // Starting at x = 20, a width of 600 ends by 620 and stays inside the 640-pixel surface.
    t.WrapText(text, wrapped, sizeof wrapped, 600);
    t.SetText(wrapped);
    Element e(&t, fe_.textPainter, &idle);
    e.SetX(20);
    e.SetY(y);
    e.Draw();
    EXPECT_EQ(e.GetX(), 20);
    // CountTextLines counts breaks, so a text with two breaks takes three line heights, plus a gap
    // of 20.
    y += (CountTextLines(wrapped) + 1) * f->GetHeight() + 20;
  }
  EXPECT_TRUE(MatchesGolden(Name("wrapped_text"), Capture()));
}

INSTANTIATE_TEST_SUITE_P(Formats, FrontEndMenu,
                         ::testing::Values(PixelFormat::Rgb565, PixelFormat::Xrgb8888));

}  // namespace
