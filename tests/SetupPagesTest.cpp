/*
 * Drives the graphics, sound and control setup pages with simulated pointer frames and checks what
 * they write to the config block, the audio mixer and the tree manager. A test first stores its
 * settings, then calls Build, which creates the pages from them, then opens a page by clicking
 * through from the start screen. Clicks and drags end in Frame, which runs one menu frame. Sliders
 * keep their value as a pixel: a knob at x stands for (x - 233) / 147. The fixture saves the
 * global texts and volumes it changes and puts them back, since other tests share them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/game/ConfigBlock.h"
#include "engine/language/Language.h"
#include "engine/sound/AudioMixer.h"
#include "engine/window/Display.h"
#include "frontend/FrontEndState.h"
#include "frontend/MousePointer.h"
#include "frontend/Screens.h"
#include "frontend/screens/FrontEndObjects.h"
#include "frontend/setup/SetupPages.h"
#include "platform/MessageBox.h"
#include "tests/GoldenImage.h"
#include "tests/TestSupport.h"
#include "tools/DemoMenus.h"
#include "world/trees/TreeManager.h"

namespace {

constexpr int kKnobY[5] = {129, 165, 201, 237, 273};

// The generated menu pictures, a 640 x 480 back buffer and the start screen
// with the three setup pages, driven by pointer frames.
class SetupPages : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHeadlessForTests(true);
    std::string error;
    ASSERT_TRUE(GenerateDemoMenus(dir_.Path(), error)) << error;
    OpenLog("menu.log", "setup pages test");
    for (HeadlineRow& row : gHeadlineRows) {
      // Old values are kept in row order and put back by index in TearDown, so the rows must not
      // be reordered in between. Fixed values keep the layout of the golden pictures the same on
      // every run.
      saved_.push_back(row.value);
      row.value = row.id % 2 == 0 ? 28 : 36;
    }
    // The sources' names as "Source <id>".
    for (int i = 0; i < 11; ++i) {
      LanguageTextRow* row = TextRow(100 + i);
      ASSERT_NE(row, nullptr);
      textRows_.push_back(row->text);
      std::snprintf(row->text, sizeof row->text, "Source %d", i);
    }
    speech_ = gAudioMixer.speech.GetVolume();
    effects_ = gAudioMixer.effects.GetVolume();
    music_ = gAudioMixer.music.GetVolume();
  }
  void TearDown() override {
    for (size_t i = 0; i < saved_.size(); ++i) gHeadlineRows[i].value = saved_[i];
    // The loop runs over the texts that were saved, not over a fixed 11, so a SetUp that stopped
    // halfway restores just the rows it had changed.
    for (size_t i = 0; i < textRows_.size(); ++i)
      std::snprintf(TextRow(100 + int(i))->text, 128, "%s", textRows_[i].c_str());
    gAudioMixer.speech.SetVolume(speech_);
    gAudioMixer.effects.SetVolume(effects_);
    gAudioMixer.music.SetVolume(music_);
    gTreeManager.Reset();
    SetHeadlessForTests(false);
  }
  static LanguageTextRow* TextRow(int id) {
    for (LanguageTextRow& row : gLanguageTextRows)
      if (row.id == id) return &row;
    return nullptr;
  }
  // The pages read the config when they are built, so a test has to set its stored values before
  // this call. The page pointers come out of fe_ and are filled by start_.Build(); the sound page
  // is reached through the graphics page.
  void Build() {
    target_ = std::make_unique<DisplaySurface>(640, 480, PixelFormat::Xrgb8888);
    gMenuOriginX = gMenuOriginY = 0;
    pointer_.SetX(320);
    pointer_.SetY(240);
    objects_.Create(fe_, nullptr, target_.get(), nullptr, &pointer_);
    start_.SetContext(&fe_);
    start_.Build();
    graphics_ = static_cast<SetupGraphicsPage*>(fe_.graphicsPage);
    control_ = static_cast<SetupControlPage*>(fe_.controlPage);
    ASSERT_TRUE(graphics_ && control_);
    sound_ = graphics_->SoundPage();
  }
  // One menu frame with the pointer at x, y. press marks the frame in which the button goes down,
  // held one in which it stays down; with neither the button is up.
  void Frame(int x, int y, bool press = false, bool held = false) {
    pointer_.x = float(x);
    pointer_.y = float(y);
    pointer_.justPressed[0] = press;
    pointer_.buttons[0] = held || press;
    RunMenuFrame(start_, *fe_.rootPanel, fe_, nullptr, false, true);
  }
  // A click takes three frames: pointer over the element, button down, button up. The first lets
  // the element see the pointer before the press.
  void ClickAt(int x, int y) {
    Frame(x, y);
    Frame(x, y, true);
    Frame(x, y);
  }
  void OpenGraphics() {
    ClickAt(120, 250);  // Options
    ASSERT_TRUE(graphics_->Panel().IsActive());
  }
  void OpenSound() {
    OpenGraphics();
    ClickAt(190, 110);
    ASSERT_TRUE(sound_->Panel().IsActive());
  }
  void OpenControl() {
    OpenGraphics();
    ClickAt(300, 110);
    ASSERT_TRUE(control_->Panel().IsActive());
  }
  // Takes the knob with the button held, moves it to x and lets go.
  void DragKnob(Element* knob, int toX) {
    // The knob is taken 5 pixels from its left edge, so the pointer goes to toX + 5 to bring that
    // edge to toX. After the release one more frame runs, so that the tests read settled values.
    const int y = knob->GetY() + 10, grab = 5;
    Frame(knob->GetX() + grab, y);
    Frame(knob->GetX() + grab, y, false, true);
    Frame(toX + grab, y, false, true);
    Frame(toX + grab, y);
    Frame(toX + grab, y);
  }
  GoldenImage Capture() { return CaptureImage(BackBuffer{*target_}, 640, 480); }
  struct BackBuffer {
    const DisplaySurface& s;
    uint32_t Rgb(int x, int y) const { return UnpackRgb(s.Format(), s.PixelAt(x, y)); }
  };

  // Members are destroyed in reverse order, so the screens and objects go before the pointer and
  // the back buffer they were given, and the temporary folder goes last.
  ScopedTempDir dir_;
  std::vector<int> saved_;
  std::vector<std::string> textRows_;
  double speech_ = 0, effects_ = 0, music_ = 0;
  std::unique_ptr<DisplaySurface> target_;
  MousePointer pointer_;
  FrontEndState fe_;
  FrontEndObjects objects_;
  StartScreen start_;
  SetupGraphicsPage* graphics_ = nullptr;
  SetupSoundPage* sound_ = nullptr;
  SetupControlPage* control_ = nullptr;
};

// The track runs from 233 to 380, 147 pixels, and fractions are cut off: 0.5 gives 233 + 73.5, so
// 306, and 0.7 gives 233 + 102.9, so 335. Values outside 0 to 1 stop at the ends and NaN goes to
// the left end. The five stops are 36.75 apart and cut in the same way.
TEST(SetupSlider, KnobPositionsAndValues) {
  EXPECT_EQ(KnobXOfValue(0.5), 306);
  EXPECT_EQ(KnobXOfValue(0.7), 335);
  EXPECT_EQ(KnobXOfValue(-3.0), 233);
  EXPECT_EQ(KnobXOfValue(7.0), 380);
  EXPECT_EQ(KnobXOfValue(std::nan("")), 233);
  for (int d = 0; d <= 4; ++d) EXPECT_EQ(DetailOfKnobX(KnobXOfDetail(d)), d);
  const int stops[5] = {233, 269, 306, 343, 380};
  for (int d = 0; d <= 4; ++d) EXPECT_EQ(KnobXOfDetail(d), stops[d]);
  // A value the page wrote puts the knob back on its own pixel.
  for (int x = 233; x <= 380; ++x) EXPECT_EQ(KnobXOfValue(ValueOfKnobX(x)), x) << x;
}

// Opening the page is enough to change the stored numbers: 0.5 puts the knob on pixel 73 of the
// track, and the page writes back what that pixel stands for, 73/147. The trees get the same
// number.
TEST_F(SetupPages, AStoredHalfIsWrittenBackAsTheKnobsPixel) {
  fe_.config.terrainFactor = fe_.config.viewRange = fe_.config.treeDetail =
      fe_.config.objectDensity = 0.5;
  Build();
  OpenGraphics();
  const ConfigBlock& c = fe_.config;
  for (double v : {c.terrainFactor, c.viewRange, c.treeDetail, c.objectDensity})
    EXPECT_DOUBLE_EQ(v, 73.0 / 147);
  EXPECT_EQ(c.terrainDetail, 2);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(graphics_->Knob(k)->GetX(), 306);
  EXPECT_DOUBLE_EQ(gTreeManager.detail(), 73.0 / 147);
}

TEST_F(SetupPages, ADraggedKnobSetsItsValueWithinTheTrack) {
  struct Case {
    int slider, toX, knobX;
    double value;
  } cases[] = {
      {3, 260, 260, 27.0 / 147},  // tree detail, handed to the trees at once
      {0, 333, 333, 100.0 / 147},
      {4, 600, 380, 1.0},  // past the right end
      {2, 100, 233, 0.0},  // past the left end
  };
  Build();
  OpenGraphics();
  for (const Case& t : cases) {
    SCOPED_TRACE(t.slider);
    DragKnob(graphics_->Knob(t.slider), t.toX);
    EXPECT_EQ(graphics_->Knob(t.slider)->GetX(), t.knobX);
    const ConfigBlock& c = fe_.config;
    // The order is that of the knobs on the page, so the slider number can serve as the index.
    const double values[5] = {c.terrainFactor, double(c.terrainDetail), c.viewRange, c.treeDetail,
                              c.objectDensity};
    EXPECT_DOUBLE_EQ(values[t.slider], t.value);
    EXPECT_EQ(fe_.sliderDragging[t.slider], 0);
  }
  // The tree slider was dragged first; the drags after it must have left its value alone.
  EXPECT_DOUBLE_EQ(gTreeManager.detail(), 27.0 / 147);
}

// The nearest stop wins. Releasing at 290 is 21 from 269 and 16 from 306, so it goes to 306; at
// 287 the distances are 18 and 19, so it goes back to 269.
TEST_F(SetupPages, AReleasedTerrainDetailKnobSnapsToTheNearestStop) {
  struct Case {
    int releaseX, stopX, detail;
  } cases[] = {{290, 306, 2}, {287, 269, 1}, {236, 233, 0}, {370, 380, 4}};
  Build();
  OpenGraphics();
  for (const Case& t : cases) {
    SCOPED_TRACE(t.releaseX);
    DragKnob(graphics_->Knob(1), t.releaseX);
    EXPECT_EQ(graphics_->Knob(1)->GetX(), t.stopX);
    EXPECT_EQ(fe_.config.terrainDetail, t.detail);
  }
}

TEST_F(SetupPages, SwitchesLightTheStoredPositionAndStoreTheClickedOne) {
  fe_.config.lensFlare = 1;
  fe_.config.poles = 0;
  Build();
  // Position 0 of a switch is "on": a stored 1 selects 0 and a stored 0 selects 1. Opening the
  // page must not write the settings back swapped.
  EXPECT_EQ(graphics_->LensFlare().GetSelected(), 0);
  EXPECT_EQ(graphics_->Poles().GetSelected(), 1);
  OpenGraphics();
  EXPECT_EQ(fe_.config.lensFlare, 1);
  EXPECT_EQ(fe_.config.poles, 0);
  ClickAt(285, 325);  // lens flare, position 2
  ClickAt(249, 361);  // poles, position 1
  EXPECT_EQ(fe_.config.lensFlare, 0);
  EXPECT_EQ(fe_.config.poles, 1);
}

TEST_F(SetupPages, SoundVolumesReachTheMixerAndMusicComesFromIt) {
  fe_.config.speechVolume = 0.7;
  fe_.config.effectsVolume = 0.7;
  fe_.config.musicVolume = 0.9;
  // Speech and effects go from the config to the mixer, music the other way. The channel's 0.4
  // gives pixel 58 (58.8 cut), and 0.7 gives 102.
  gAudioMixer.music.SetVolume(0.4);
  Build();
  OpenSound();
  EXPECT_DOUBLE_EQ(fe_.config.speechVolume, 102.0 / 147);
  EXPECT_DOUBLE_EQ(fe_.config.effectsVolume, 102.0 / 147);
  EXPECT_DOUBLE_EQ(fe_.config.musicVolume, 58.0 / 147);  // the channel's 0.4, not the stored 0.9
  EXPECT_DOUBLE_EQ(gAudioMixer.speech.GetVolume(), 102.0 / 147);
  EXPECT_DOUBLE_EQ(gAudioMixer.effects.GetVolume(), 102.0 / 147);
  DragKnob(sound_->Knob(0), 233 + 20);
  EXPECT_DOUBLE_EQ(gAudioMixer.speech.GetVolume(), 20.0 / 147);
  // The sound page's flags are the graphics page's first three; only the
  // shown page reads them.
  EXPECT_EQ(graphics_->Knob(0)->GetX(), 306);
}

TEST_F(SetupPages, PresetThenArrowThenCustom) {
  Build();
  OpenControl();
  ConfigBlock& c = fe_.config;
  // Preset n lies at x = 249 + 36n. In axisSource, index 2 is pitch and 3 is roll, while the page
  // shows pitch as row 0 and roll as row 1. Preset 5 is the custom mark, set when an arrow changes
  // a source.
  ClickAt(249 + 36 * 2, 325);  // preset 2
  EXPECT_EQ(c.controlPreset, 2);
  EXPECT_EQ(c.axisSource[0], 3);
  EXPECT_EQ(c.axisSource[1], 0);
  EXPECT_EQ(c.axisSource[2], 2);
  EXPECT_EQ(c.axisSource[3], 1);
  EXPECT_STREQ(control_->RowText(0), "Source 2");  // pitch
  ClickAt(249, 137);  // pitch up
  EXPECT_EQ(c.axisSource[2], 3);
  EXPECT_EQ(c.controlPreset, 5);
  EXPECT_EQ(control_->AppliedPreset(), 2);
  Frame(600, 20);  // the next frame remembers the custom mark
  EXPECT_EQ(control_->AppliedPreset(), 5);
  EXPECT_STREQ(control_->RowText(0), "Source 3");
  // Stepping back to the preset's own values keeps the custom mark.
  ClickAt(249, 155);
  EXPECT_EQ(c.axisSource[2], 2);
  EXPECT_EQ(c.controlPreset, 5);
  // Once custom, the last applied preset applies again.
  ClickAt(249, 137);
  ClickAt(249 + 36 * 2, 325);
  EXPECT_EQ(c.axisSource[2], 2);
  EXPECT_EQ(c.controlPreset, 2);
  // The custom mark itself cannot be clicked.
  ClickAt(249 + 36 * 5, 325);
  EXPECT_EQ(c.controlPreset, 2);
}

// The step is taken first and the range checked after it: above 10 becomes 0, below 0 becomes 10.
// So 15 stepped down is 14 and ends at 0, and -4 stepped up is -3 and ends at 10. INT32_MAX must
// also reach 0 without a signed overflow.
TEST_F(SetupPages, ArrowsWrapAndAStrayValueShowsFail) {
  struct Case {
    int32_t stored;
    int arrowY;  // the roll row's up or down arrow
    int32_t after;
    const char* before;
  } cases[] = {
      {10, 173, 0, "Source 10"},
      {0, 191, 10, "Source 0"},
      {15, 173, 0, "FAIL"},
      {15, 191, 0, "FAIL"},
      {-4, 173, 10, "FAIL"},
      {INT32_MAX, 173, 0, "FAIL"},
  };
  Build();
  OpenControl();
  for (const Case& t : cases) {
    SCOPED_TRACE(t.stored);
    fe_.config.axisSource[3] = t.stored;
    // The row text follows the stored value only when a frame runs; the pointer is kept away from
    // the arrows so that nothing else changes.
    Frame(600, 20);
    EXPECT_STREQ(control_->RowText(1), t.before);
    ClickAt(249, t.arrowY);
    EXPECT_EQ(fe_.config.axisSource[3], t.after);
  }
  char buffer[128];
  AxisSourceName(11, buffer);
  EXPECT_STREQ(buffer, "FAIL");
  AxisSourceName(9, buffer);
  EXPECT_STREQ(buffer, "Source 9");
}

TEST_F(SetupPages, InvertSwitchesAndAStoredCustomPreset) {
  fe_.config.axisInvert[2] = 1;
  fe_.config.controlPreset = 5;
  fe_.config.axisSource[0] = 7;
  Build();
  // As with the other switches, position 0 means inverted. The rows do not follow the array: pitch
  // is index 2 and collective is index 0.
  EXPECT_EQ(control_->Invert(2).GetSelected(), 0);
  EXPECT_EQ(control_->Invert(0).GetSelected(), 1);
  OpenControl();
  EXPECT_EQ(fe_.config.controlPreset, 5);
  EXPECT_EQ(fe_.config.axisInvert[2], 1);
  ClickAt(580, 145);  // pitch, position 2
  ClickAt(544, 217);  // collective, position 1
  EXPECT_EQ(fe_.config.axisInvert[2], 0);
  EXPECT_EQ(fe_.config.axisInvert[0], 1);
  // A preset leaves the invert switches alone.
  ClickAt(249 + 36 * 4, 325);
  EXPECT_EQ(fe_.config.axisSource[2], 10);
  EXPECT_EQ(fe_.config.axisInvert[0], 1);
  EXPECT_EQ(fe_.config.axisInvert[2], 0);
}

TEST_F(SetupPages, TabsAndOkMoveBetweenThePages) {
  Build();
  OpenControl();
  ClickAt(190, 110);  // sound tab
  EXPECT_TRUE(sound_->Panel().IsActive());
  ClickAt(80, 110);  // graphics tab
  EXPECT_TRUE(graphics_->Panel().IsActive());
  ClickAt(190, 110);
  ClickAt(300, 110);  // control tab
  EXPECT_TRUE(control_->Panel().IsActive());
  ClickAt(80, 110);
  EXPECT_TRUE(graphics_->Panel().IsActive());
  ClickAt(100, 434);  // OK
  EXPECT_TRUE(start_.Panel().IsActive());
  EXPECT_FALSE(graphics_->Panel().IsActive());
}

TEST_F(SetupPages, TheSettingsFileHoldsWhatThePagesSet) {
  Build();
  OpenGraphics();
  DragKnob(graphics_->Knob(3), 260);
  ClickAt(285, 325);
  ClickAt(300, 110);
  ClickAt(249 + 36 * 3, 325);
  std::filesystem::create_directory("dat");
  fe_.SaveConfig("dat\\kvl2.cfg");
  // The block starts zeroed, so the tree detail, preset and source checked below can only have
  // come from the file.
  ConfigBlock read{};
  ASSERT_EQ(ReadConfigFile("dat\\kvl2.cfg", read), 1);
  EXPECT_DOUBLE_EQ(read.treeDetail, 27.0 / 147);
  EXPECT_EQ(read.lensFlare, 0);
  EXPECT_EQ(read.controlPreset, 3);
  EXPECT_EQ(read.axisSource[1], 4);
}

TEST_F(SetupPages, GoldenPages) {
  fe_.config.axisInvert[3] = 1;
  // The music knob is drawn from the mixer, which is global, so its volume is fixed here for the
  // sound picture.
  gAudioMixer.music.SetVolume(0.7);
  Build();
  OpenGraphics();
  // The pointer is parked at the same empty spot before each picture, so neither its place nor a
  // highlight left by the last click changes the image.
  Frame(500, 60);
  EXPECT_TRUE(MatchesGolden("setup_graphics", Capture()));
  ClickAt(190, 110);
  Frame(500, 60);
  EXPECT_TRUE(MatchesGolden("setup_sound", Capture()));
  ClickAt(300, 110);
  ClickAt(249 + 36 * 1, 325);
  Frame(500, 60);
  EXPECT_TRUE(MatchesGolden("setup_control", Capture()));
}

}  // namespace
