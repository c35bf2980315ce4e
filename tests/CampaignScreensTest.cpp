/*
 * Runs the campaign menu without a window and checks the slot list, the new pilot page, the
 * running campaign, the pilot settings and the pilot's log. The fixture generates menu pictures,
 * draws into a 640 x 480 surface and plays the mouse: Frame places the pointer and runs one menu
 * frame, and ClickAt strings three of them together. Tests write save files first and then call
 * Build, which scans the slots and creates the screens, so later changes on disk need a new scan
 * to be noticed. Results are read from the screen objects, the shared FrontEndState, the files and
 * the log, and at the end from golden pictures.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/game/GameState.h"
#include "engine/language/Language.h"
#include "engine/window/AppWindow.h"
#include "engine/window/Display.h"
#include "frontend/FrontEndState.h"
#include "frontend/MousePointer.h"
#include "frontend/Screens.h"
#include "frontend/campaign/CampaignScreens.h"
#include "frontend/campaign/PilotLogText.h"
#include "frontend/missions/HighScores.h"
#include "frontend/screens/FrontEndObjects.h"
#include "frontend/surface/GlyphOrder.h"
#include "mission/data/MissionList.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "tests/GoldenImage.h"
#include "tests/TestSupport.h"
#include "tools/DemoMenus.h"

namespace {

// A hand-driven clock for the log page, so that scroll distances depend on the test and not on the
// speed of the machine. Hold moves it forward.
uint32_t gTicks = 0;
uint32_t TestTicks() { return gTicks; }

int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  // Continues one character after each match, so overlapping matches count too: "aa" occurs twice
  // in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The generated menu pictures, a 640 x 480 back buffer and the start screen
// with the campaign tree, in a folder of the test's saves.
class CampaignScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHeadlessForTests(true);
    std::string error;
    ASSERT_TRUE(GenerateDemoMenus(dir_.Path(), error)) << error;
    OpenLog("menu.log", "campaign screens test");
    // The headline rows are a global table. Their values are saved in table order and TearDown
    // writes them back by the same index, so the order must not change in between.
    for (HeadlineRow& row : gHeadlineRows) {
      saved_.push_back(row.value);
      row.value = row.id % 2 == 0 ? 28 : 36;
    }
    savedConfig_ = gFrontEndState.config;
    gFrontEndState.config = ConfigBlock{};
    SetInputText("");
    // The input line is global as well: it starts empty and finished, so no typing is left over
    // from an earlier test.
    SetInputDone(true);
    gTicks = 1000;
  }
  void TearDown() override {
    for (size_t i = 0; i < saved_.size(); ++i) gHeadlineRows[i].value = saved_[i];
    gFrontEndState.config = savedConfig_;
    gMissionList.Clear();
    SetHeadlessForTests(false);
  }
  // Kept out of SetUp so that a test can put saves on disk before the slots are scanned. The
  // campaign_, newPilot_ and running_ pointers are null until this has run.
  void Build() {
    target_ = std::make_unique<DisplaySurface>(640, 480, PixelFormat::Xrgb8888);
    gMenuOriginX = gMenuOriginY = 0;
    pointer_.SetX(320);
    pointer_.SetY(240);
    objects_.Create(fe_, nullptr, target_.get(), nullptr, &pointer_);
    fe_.ScanSaveSlots();
    start_.SetContext(&fe_);
    start_.Build();
    campaign_ = static_cast<CampaignScreen*>(fe_.campaignScreen);
    newPilot_ = campaign_->NewPilot();
    running_ = newPilot_->Running();
  }
  void Frame(int x, int y, bool press = false, bool held = false) {
    pointer_.x = float(x);
    pointer_.y = float(y);
    pointer_.justPressed[0] = press;
    // A press implies a button that is down; held alone means it is still down from an earlier
    // frame.
    pointer_.buttons[0] = held || press;
    RunMenuFrame(start_, *fe_.rootPanel, fe_, nullptr, false, true);
  }
  // The pointer arrives, presses for one frame and lets go. The last frame runs after the press,
  // so a panel opened by the click has had a frame when this returns.
  void ClickAt(int x, int y) {
    Frame(x, y);
    Frame(x, y, true);
    Frame(x, y);
  }
  // The pointer away from the buttons, their highlights gone.
  void Settle() {
    Frame(600, 60);
    Frame(600, 60);
  }
  void OpenCampaign() {
    ClickAt(120, 214);
    // A failed ASSERT leaves just this helper, not the calling test.
    ASSERT_TRUE(campaign_->Panel().IsActive());
  }
  // Rows are 36 pixels apart and the click lands 12 below a row's top: row 5 is clicked at 92 +
  // 180 + 12 = 284.
  static void ClickRow(CampaignScreens& t, int row) { t.ClickAt(300, 92 + 36 * row + 12); }
  // A save of that name and status in the slot, written as the game does.
  static void WriteSave(int slot, const char* name, int status, float flightTime = 0) {
    PilotSaveBlock b;
    std::snprintf(b.name, sizeof b.name, "%s", name);
    b.status = status;
    b.flightTime = flightTime;
    // Ids from 40 up stay apart from the 3 and 7 that tests set as nextPilotId.
    b.pilotId = 40 + slot;
    uint8_t bytes[PilotSaveBlock::kBytes];
    b.Encode(bytes);
    MakeGameDirectory("saves");
    ASSERT_EQ(WriteFileAtomic(Pilot::SavePathOf(slot), bytes, sizeof bytes), 1);
  }
  std::string LogText() { return ReadTestFile("menu.log"); }
  GoldenImage Capture() { return CaptureImage(BackBuffer{*target_}, 640, 480); }
  // Gives the capture function the pixel access it expects, turning the surface's own pixel format
  // into plain RGB.
  struct BackBuffer {
    const DisplaySurface& s;
    uint32_t Rgb(int x, int y) const { return UnpackRgb(s.Format(), s.PixelAt(x, y)); }
  };

  ScopedTempDir dir_;
  // Original values of gHeadlineRows, one for each row in table order.
  std::vector<int> saved_;
  ConfigBlock savedConfig_;
  std::unique_ptr<DisplaySurface> target_;
  MousePointer pointer_;
  FrontEndState fe_;
  FrontEndObjects objects_;
  StartScreen start_;
  CampaignScreen* campaign_ = nullptr;
  NewPilotScreen* newPilot_ = nullptr;
  RunningCampaignScreen* running_ = nullptr;
};

TEST_F(CampaignScreens, EmptySlotsShowTheEmptyTextNoSkullAndNoLoad) {
  Build();
  OpenCampaign();
  for (int k = 0; k < 8; ++k) {
    EXPECT_STREQ(campaign_->SlotText(k)->GetText(), gLanguage.Text(TXT_EmptySlot)) << k;
    EXPECT_FALSE(campaign_->Skull(k)->IsActive()) << k;
  }
  EXPECT_FALSE(campaign_->LoadButton()->IsActive());
  EXPECT_EQ(fe_.currentSlot, 0);
}

TEST_F(CampaignScreens, RowFiveSelectedAmongAnActiveAndADeadPilot) {
  WriteSave(2, "Active Ann", 2);
  WriteSave(5, "Dead Dan", 0);
  Build();
  OpenCampaign();
  EXPECT_FALSE(campaign_->LoadButton()->IsActive());  // row 0 is free
  // Selecting a row changes which text object shows it. Text 0 takes the selected row; the other
  // rows share texts 1 to 7 in order.
  ClickRow(*this, 5);
  EXPECT_EQ(fe_.currentSlot, 5);
  EXPECT_STREQ(campaign_->SlotText(0)->GetText(), "Dead Dan");
  EXPECT_EQ(campaign_->SlotTextElement(0)->GetY(), 96 + 36 * 5);
  // The blue texts: rows 0..4 at their own rows, 6 and 7 below.
  struct Blue {
    // With row 5 selected, the rows above it use text row + 1 and the rows below use text row: row
    // 4 is text 5, row 6 is text 6.
    int k, row;
  } blue[] = {{1, 0}, {3, 2}, {5, 4}, {6, 6}, {7, 7}};
  for (const Blue& b : blue) {
    EXPECT_EQ(campaign_->SlotTextElement(b.k)->GetY(), 96 + 36 * b.row) << b.k;
    EXPECT_STREQ(campaign_->SlotText(b.k)->GetText(), fe_.slotNames[b.row]) << b.k;
  }
  EXPECT_STREQ(campaign_->SlotText(3)->GetText(), "Active Ann");
  EXPECT_TRUE(campaign_->Skull(5)->IsActive());
  // The second argument picks the picture: 1 while the skull's row is selected, 0 once another row
  // is.
  EXPECT_EQ(campaign_->Skull(5)->GetImage(), campaign_->SkullImage(5, 1));
  EXPECT_FALSE(campaign_->Skull(2)->IsActive());
  // A dead pilot can still be loaded, so the button depends on the slot being used and not on the
  // status.
  EXPECT_TRUE(campaign_->LoadButton()->IsActive());
  ClickRow(*this, 2);
  EXPECT_EQ(campaign_->Skull(5)->GetImage(), campaign_->SkullImage(5, 0));
}

TEST_F(CampaignScreens, NewPilotOnAUsedSlotAsksFirstAndNoLeavesItAlone) {
  WriteSave(3, "Kept Kim", 2);
  Build();
  OpenCampaign();
  ClickRow(*this, 3);
  ClickAt(100, 106);  // New pilot
  EXPECT_TRUE(campaign_->Box()->IsActive());
  EXPECT_TRUE(campaign_->Panel().IsActive());
  ClickRow(*this, 6);  // rows and buttons do nothing while it shows
  EXPECT_EQ(fe_.currentSlot, 3);
  ClickAt(100, 214);  // Back
  EXPECT_TRUE(campaign_->Panel().IsActive());
  ClickAt(375, 250);  // No
  EXPECT_FALSE(campaign_->Box()->IsActive());
  // The save path is the sign that a slot was taken. After No it must still be empty.
  EXPECT_EQ(std::string(fe_.pilot.savePath), "");
  ClickAt(100, 106);
  ClickAt(265, 250);  // Yes
  EXPECT_TRUE(newPilot_->Panel().IsActive());
  // Yes binds the pilot to slot 3 in memory; the file on disk keeps its old content for now.
  EXPECT_EQ(std::string(fe_.pilot.savePath), Pilot::SavePathOf(3));
  EXPECT_EQ(fe_.overwriteBoxShown, 0);
  // The file is replaced only by Start campaign.
  PilotSaveBlock back;
  std::string bytes = ReadTestFile(dir_.Path() + "/saves/save03.sav");
  ASSERT_TRUE(PilotSaveBlock::Decode(bytes.data(), bytes.size(), back, nullptr));
  EXPECT_STREQ(back.name, "Kept Kim");
}

TEST_F(CampaignScreens, ARefusedLoadKeepsTheCurrentPilotOnTheCampaignPage) {
  WriteSave(1, "Good Gus", 2);
  Build();
  // A recognisable name in memory, to show below that a refused load leaves the current pilot as
  // he was.
  std::snprintf(fe_.pilot.save.name, sizeof fe_.pilot.save.name, "Current");
  OpenCampaign();
  ClickRow(*this, 1);
  // The button comes from the scan made in Build, so it stays active after the file is damaged,
  // and the click really reaches the load.
  ASSERT_TRUE(campaign_->LoadButton()->IsActive());
  // The file is damaged after the scan: cut short.
  WriteTestFile(dir_.Path() + "/saves/save01.sav", std::string(100, '\0'));
  ClickAt(100, 142);  // Load pilot
  Frame(600, 10);
  EXPECT_TRUE(campaign_->Panel().IsActive());
  EXPECT_FALSE(running_->Panel().IsActive());
  EXPECT_STREQ(fe_.pilot.save.name, "Current");
  EXPECT_EQ(std::string(fe_.pilot.savePath), "");
  EXPECT_EQ(CountOf(LogText(), "refused"), 1);
  EXPECT_FALSE(campaign_->LoadButton()->IsActive());  // rescanned: now free
  // A sound save loads and opens the running campaign.
  WriteSave(1, "Good Gus", 2);
  // The new file is not noticed by itself; without this scan the slot still counts as free and the
  // button stays inactive.
  fe_.ScanSaveSlots();
  ClickAt(100, 142);
  EXPECT_TRUE(running_->Panel().IsActive());
  EXPECT_STREQ(running_->Row(0), "Good Gus");
}

TEST_F(CampaignScreens, NewPilotPercentagesPhysicsAndRealism) {
  Build();
  OpenCampaign();
  ClickAt(100, 106);  // New pilot on the free row 0
  ASSERT_TRUE(newPilot_->Panel().IsActive());
  Frame(600, 10);
  OptionSwitches& s = newPilot_->Switches();
  // The first four are the shares of the switches and the last is their sum: 20 + 30 + 15 + 35 =
  // 100.
  const char* full[5] = {"20%", "30%", "15%", "35%", "100%"};
  for (int k = 0; k < 5; ++k) {
    EXPECT_STREQ(s.percent[k], full[k]) << k;
    // Right-aligned: position plus text width ends at x = 349 whatever the number of digits.
    EXPECT_EQ(s.percentElements[k]->GetX() + s.percentTexts[k]->GetTextWidth(), 349) << k;
  }
  EXPECT_EQ(newPilot_->Physics(), 1);
  EXPECT_EQ(newPilot_->PhysicsPicture()->GetImage(), newPilot_->PhysicsImage(1));
  EXPECT_FLOAT_EQ(fe_.pilot.save.realism, 1.0f);
  EXPECT_EQ(fe_.pilot.save.immortal, 0);
  EXPECT_EQ(fe_.pilot.save.crashes, 1);
  EXPECT_EQ(fe_.pilot.save.timeLimit, 1);
  EXPECT_EQ(fe_.pilot.save.replayOption, 0);
  // The switches are 36 pixels apart, and 17 in each direction lands inside one. Each is clicked
  // once, which turns all four options to their easier setting.
  for (int y : {164, 200, 236, 272}) ClickAt(214 + 17, y + 17);
  Frame(600, 10);
  // The easier settings count 10 + 15 + 10 + 15 = 50, which matches the realism of 0.5 below.
  const char* half[5] = {"10%", "15%", "10%", "15%", "50%"};
  for (int k = 0; k < 5; ++k) EXPECT_STREQ(s.percent[k], half[k]) << k;
  EXPECT_FLOAT_EQ(fe_.pilot.save.realism, 0.5f);
  EXPECT_EQ(fe_.pilot.save.immortal, 1);
  EXPECT_EQ(fe_.pilot.save.crashes, 0);
  EXPECT_EQ(fe_.pilot.save.timeLimit, 0);
  EXPECT_EQ(fe_.pilot.save.replayOption, 1);
  ClickAt(230, 135);  // up arrow
  EXPECT_EQ(newPilot_->Physics(), 0);
  EXPECT_EQ(fe_.pilot.save.physicsModel, 0);
  ClickAt(230, 153);  // down arrow
  EXPECT_EQ(newPilot_->Physics(), 1);
  EXPECT_EQ(newPilot_->PhysicsPicture()->GetImage(), newPilot_->PhysicsImage(1));
}

TEST_F(CampaignScreens, TypedNamesKeepTheFontsGlyphsFortyNineBytesAndTheWidth) {
  Build();
  OpenCampaign();
  ClickAt(100, 106);
  ASSERT_TRUE(newPilot_->Panel().IsActive());
  // Mind hex escapes when adding cases: a hex digit right after one is read as part of it. The r
  // and m here are safe because they are not hex digits.
  struct Case {
    std::string typed, name;
  } cases[] = {
      {"Ann", "Ann"},
      {"An|n\x01\x7F", "Ann"},               // no break, no glyph-less bytes
      {"J\xE9r\xF4me", "J\xE9r\xF4me"},      // code page 1252 letters the font has
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ClickAt(300, 105);  // the name area
    EXPECT_EQ(fe_.nameEditState, 1);
    SetInputText(c.typed.c_str());
    // The frame reads the input line, filters it and writes the result to the screen, the pilot's
    // save block and back to the input line, so the three must agree.
    Frame(300, 105);
    EXPECT_EQ(std::string(newPilot_->Name()), c.name);
    EXPECT_EQ(std::string(GetInputText()), c.name);  // the input line agrees
    EXPECT_STREQ(fe_.pilot.save.name, c.name.c_str());
  }
  // Wide glyphs: cut where the text passes 228 pixels.
  SetInputText(std::string(40, 'W').c_str());
  Frame(300, 105);
  const std::string cut = newPilot_->Name();
  EXPECT_LT(cut.size(), 40u);
  EXPECT_EQ(std::string(GetInputText()), cut);
  TextSurface* text = newPilot_->NameText();
  ASSERT_EQ(std::string(text->GetText()), cut);
  EXPECT_LE(text->GetTextWidth(), 228);
  // Together with the line above this pins the longest prefix that fits: the text is within 228
  // pixels, and one more W would pass it.
  EXPECT_GT(text->GetTextWidth() + text->CharWidth('W'), 228);
  // The cursor blinks in the second half of each second, outside the name.
  fe_.time = 10.7;
  // The fraction .7 lies in the second half of the second, so the underscore shows; at 11.2 the
  // fraction .2 hides it. The underscore belongs to the drawn text and must not reach the saved
  // name.
  Frame(300, 105);
  EXPECT_EQ(std::string(text->GetText()), cut + "_");
  EXPECT_EQ(std::string(fe_.pilot.save.name), cut);
  fe_.time = 11.2;
  Frame(300, 105);
  EXPECT_EQ(std::string(text->GetText()), cut);
  // The pointer is hidden while typing and back the frame after Enter.
  EXPECT_FALSE(fe_.cursorElement->IsActive());
  SetInputDone(true);
  // This frame ends the editing but still keeps the pointer hidden; the frame after it shows the
  // pointer again.
  Frame(300, 105);
  EXPECT_EQ(fe_.nameEditState, 0);
  EXPECT_FALSE(fe_.cursorElement->IsActive());
  Frame(300, 105);
  EXPECT_TRUE(fe_.cursorElement->IsActive());
  EXPECT_EQ(std::string(fe_.pilot.save.name), cut);
}

TEST_F(CampaignScreens, StartCampaignCreatesTheSaveOrStaysWhenItCannot) {
  Build();
  // A known number, to show that an id is used up by a successful start and not by a failed one.
  fe_.config.nextPilotId = 7;
  OpenCampaign();
  ClickRow(*this, 4);
  // The saves folder cannot be made: a file stands in its place.
  WriteTestFile(dir_.Path() + "/saves", "in the way");
  ClickAt(100, 106);
  ASSERT_TRUE(newPilot_->Panel().IsActive());
  ClickAt(300, 434);  // Start campaign
  EXPECT_TRUE(newPilot_->Panel().IsActive());
  // The failed start leaves the counter at 7, so the second attempt still gives the pilot id 7 and
  // moves the counter to 8.
  EXPECT_EQ(fe_.config.nextPilotId, 7);
  EXPECT_EQ(CountOf(LogText(), "campaign is not started"), 1);
  std::filesystem::remove(dir_.Path() + "/saves");
  ClickAt(300, 434);
  EXPECT_TRUE(running_->Panel().IsActive());
  EXPECT_EQ(fe_.config.nextPilotId, 8);
  EXPECT_EQ(fe_.pilot.save.pilotId, 7);
  EXPECT_TRUE(std::filesystem::exists(dir_.Path() + "/saves/save04.sav"));
  EXPECT_TRUE(std::filesystem::exists(dir_.Path() + "/saves/save04.log"));
  EXPECT_EQ(fe_.campaignRunning, 1);
  // The same spot as Start campaign, but the running campaign's panel is showing now and has its
  // exit button there.
  ClickAt(300, 434);  // Exit campaign: the list shows the new pilot
  ASSERT_TRUE(campaign_->Panel().IsActive());
  EXPECT_TRUE(campaign_->LoadButton()->IsActive());
}

TEST_F(CampaignScreens, RunningCampaignRowsAndSkull) {
  Build();
  struct Case {
    float flightTime;
    int status;
    int a, b;
    // Times are cut to whole units, not rounded: 125.9 is 2 minutes 5 seconds, and 3599.9 stays at
    // 59 and 59. From 3600 on hours and minutes are shown: 5400.5 is 1 hour 30 minutes.
    int unitsA, unitsB;
  } cases[] = {{125.9f, 2, 2, 5, TXT_MinutesAnd, TXT_Seconds},
               {3599.9f, 2, 59, 59, TXT_MinutesAnd, TXT_Seconds},
               {3600.0f, 1, 1, 0, TXT_HoursAnd, TXT_Minutes},
               {5400.5f, 0, 1, 30, TXT_HoursAnd, TXT_Minutes}};
  // 49 letters, more than the 39 characters a row shows, so the cut can be seen in row 0.
  WriteSave(0, std::string(49, 'N').c_str(), 2);
  fe_.pilot.LoadSlot(0);
  std::snprintf(fe_.pilot.rank.title, sizeof fe_.pilot.rank.title, "%s",
                std::string(51, 'R').c_str());
  fe_.pilot.save.successfulMissions = 3;
  fe_.pilot.save.missionsFlown = 4;
  fe_.pilot.save.resultSum[0] = 5;
  fe_.pilot.save.resultSum[1] = 9;
  fe_.pilot.save.totalScore = 1234;
  start_.Panel().SetActive(false);
  // Switches the panels by hand instead of clicking through the list; the frame that follows fills
  // the rows from the pilot in memory.
  running_->Panel().SetActive(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flightTime);
    fe_.pilot.save.flightTime = c.flightTime;
    fe_.pilot.save.status = c.status;
    Frame(600, 10);
    char want[200];
    std::snprintf(want, sizeof want, "%d %s %d %s", c.a, gLanguage.Text(c.unitsA), c.b,
                  gLanguage.Text(c.unitsB));
    EXPECT_EQ(std::string(running_->Row(4)), std::string(want).substr(0, 39));
    // Status 2 is the one that can fly on. Both 0 and 1 show the skull and hide the next mission
    // and training buttons.
    EXPECT_EQ(running_->Skull()->IsActive(), c.status != 2);
    EXPECT_EQ(running_->NextMission()->IsActive(), c.status == 2);
    EXPECT_EQ(running_->Training()->IsActive(), c.status == 2);
  }
  EXPECT_EQ(std::string(running_->Row(0)), std::string(39, 'N'));
  EXPECT_EQ(std::string(running_->Row(1)), std::string(39, 'R'));
  EXPECT_EQ(std::string(running_->Row(5)), "1234");
  // A language text of 127 characters in a row: cut at 39 as well.
  LanguageTextRow savedRows[kLanguageTextRowCount];
  // The language table is global and TearDown does not restore it, so the test keeps a copy. The
  // checks up to the restore are EXPECTs, which do not leave the test early.
  std::memcpy(savedRows, gLanguageTextRows, sizeof savedRows);
  for (LanguageTextRow& row : gLanguageTextRows)
    if (row.id == TXT_SuccesfullOutOf || row.id == TXT_HoursAnd)
      std::snprintf(row.text, sizeof row.text, "%s", std::string(127, 't').c_str());
  Frame(600, 10);
  // The limit of 39 covers the whole row, number included: "3 " takes two characters and leaves 37
  // for the text.
  EXPECT_EQ(std::string(running_->Row(2)), "3 " + std::string(37, 't'));
  EXPECT_EQ(std::string(running_->Row(4)), "1 " + std::string(37, 't'));
  std::memcpy(gLanguageTextRows, savedRows, sizeof savedRows);
  EXPECT_EQ(fe_.campaignRunning, 1);
  EXPECT_EQ(fe_.currentMenuPanel, &running_->Panel());
}

TEST_F(CampaignScreens, EveryEntryOfTheRunningCampaignSavesAndNextMissionAsksForTheBriefing) {
  Build();
  WriteSave(6, "Saver", 2);
  fe_.pilot.LoadSlot(6);
  // Changed in memory alone, so finding 77 in the file proves that entering the screen wrote it.
  fe_.pilot.save.totalScore = 77;
  start_.Panel().SetActive(false);
  running_->Panel().SetActive(true);
  // Marks the screen as just entered; the next frame does the work of an entry, saving the pilot
  // and clearing the training flag.
  fe_.screenEntered = 1;
  fe_.trainingMission = 1;
  Frame(600, 10);
  EXPECT_EQ(fe_.trainingMission, 0);
  PilotSaveBlock back;
  std::string bytes = ReadTestFile(dir_.Path() + "/saves/save06.sav");
  ASSERT_TRUE(PilotSaveBlock::Decode(bytes.data(), bytes.size(), back, nullptr));
  EXPECT_EQ(back.totalScore, 77);
  ClickAt(500, 434);  // Next mission
  EXPECT_EQ(fe_.requestedState, int32_t(GameState::Briefing));
  EXPECT_EQ(fe_.trainingMission, 0);
}

TEST_F(CampaignScreens, PilotSettingsShowTheOptionsAndClicksChangeNothing) {
  Build();
  fe_.pilot.save.immortal = 1;
  fe_.pilot.save.crashes = 0;
  fe_.pilot.save.timeLimit = 0;
  fe_.pilot.save.replayOption = 1;
  fe_.pilot.save.physicsModel = 0;
  std::snprintf(fe_.pilot.save.name, sizeof fe_.pilot.save.name, "Half");
  start_.Panel().SetActive(false);
  running_->Panel().SetActive(true);
  ClickAt(100, 358);  // Pilot settings
  PilotSettingsScreen* settings = running_->Settings();
  ASSERT_TRUE(settings->Panel().IsActive());
  Frame(600, 10);
  // The same easier options as on the new pilot page must give the same figures here.
  const char* half[5] = {"10%", "15%", "10%", "15%", "50%"};
  for (int k = 0; k < 5; ++k) EXPECT_STREQ(settings->Switches().percent[k], half[k]) << k;
  EXPECT_STREQ(settings->Name(), "Half");
  EXPECT_EQ(settings->PhysicsPicture()->GetImage(), settings->PhysicsImage(0));
  // The switches sit at x = 250 on this page, not at 214 as on the new pilot page.
  for (int y : {164, 200, 236, 272}) ClickAt(250 + 17, y + 17);
  for (int k = 0; k < 5; ++k) EXPECT_STREQ(settings->Switches().percent[k], half[k]) << k;
  EXPECT_EQ(fe_.pilot.save.immortal, 1);
  ClickAt(100, 434);  // Back
  EXPECT_TRUE(running_->Panel().IsActive());
}

TEST(PilotName, OnlyTheFontsGlyphsNoBreakAtMostFortyNineBytes) {
  struct Case {
    std::string typed, name;
    // Expected return value: true when something was left out, whether a character without a
    // glyph, a line break or the part beyond 49 bytes.
    bool dropped;
  } cases[] = {
      {"Ann", "Ann", false},
      {"A|n\x01n\x7F", "Ann", true},
      {std::string(60, 'i'), std::string(49, 'i'), true},
      {std::string(49, 'i'), std::string(49, 'i'), false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    char name[52];
    EXPECT_EQ(AcceptPilotName(c.typed.c_str(), kGlyphOrder, name, sizeof name), c.dropped);
    EXPECT_EQ(std::string(name), c.name) << c.typed;
  }
}

TEST(LogPageText, LinesBreaksAndCuts) {
  struct Case {
    std::string file, text;
  } cases[] = {
      {"a\r\nb\r\n", "a|b|"},
      {"a\r\nb", "a|b|"},             // the last line without its end, once
      {"x|y\n", "x y|"},              // a "|" breaks nothing
      {"\n\n", "||"},
      {std::string(300, 'z') + "\n", std::string(255, 'z') + "|" + std::string(45, 'z') + "|"},
  };
  // A "|" stands for a line end in the result, which is why one in the file becomes a space. Lines
  // are split after 255 characters, so 300 give pieces of 255 and 45.
  for (const Case& c : cases) EXPECT_EQ(LogPageText(c.file), c.text) << c.file;
  // Beyond the capacity the newest part stays, from a line start.
  std::string big;
  for (int i = 0; i < 100; ++i) big += "line " + std::to_string(i) + "\n";
  std::string kept = LogPageText(big, 40);
  EXPECT_LE(kept.size(), 40u);
  EXPECT_EQ(kept.substr(kept.size() - 8), "line 99|");
  // The text must begin with a whole line and not in the middle of one.
  EXPECT_EQ(kept.rfind("line ", 0), 0u);
}

// Opens the log page on a log of a chosen length; sizes in the tests are worked out from the
// measured line height, so they hold for other fonts.
class PilotsLogPage : public CampaignScreens {
 protected:
  void OpenWithLines(int lines, const std::string& extra = "") {
    Build();
    // The page finds its log beside the save, with the same name and the ending .log, so setting
    // the path is enough and no save file is needed.
    std::snprintf(fe_.pilot.savePath, sizeof fe_.pilot.savePath, "saves\\save02.sav");
    std::string log;
    for (int i = 0; i < lines; ++i) log += "Log line " + std::to_string(i) + "\r\n";
    log += extra;
    // With no lines and no extra text no file is written, which leaves the log missing.
    if (lines > 0 || !extra.empty()) WriteTestFile(dir_.Path() + "/saves/save02.log", log);
    log_ = running_->Log();
    // Must come before the page is opened, so that its scrolling runs on gTicks from the first
    // frame.
    log_->SetTickSource(TestTicks);
    start_.Panel().SetActive(false);
    running_->Panel().SetActive(true);
    ClickAt(100, 322);  // Pilots log
    ASSERT_TRUE(log_->Panel().IsActive());
    h_ = log_->TextElement()->GetImage()->GetHeight();
  }
  // Keeps the button down while the clock moves in steps of 100 ms. The press and the release
  // frame add no time, so 2000 ms means exactly 20 scrolling frames.
  void Hold(int x, int y, int ms) {
    Frame(x, y);
    Frame(x, y, true, true);
    for (int t = 0; t < ms; t += 100) {
      gTicks += 100;
      Frame(x, y, false, true);
    }
    Frame(x, y);
  }
  PilotsLogScreen* log_ = nullptr;
  int h_ = 0;
};

TEST_F(PilotsLogPage, FortyLinesEndWithTheLastLinesOnThePage) {
  OpenWithLines(40);
  ASSERT_GT(h_, 0);
  EXPECT_EQ(log_->LineCount(), 40);
  EXPECT_EQ(log_->Knob()->GetY(), 111);
  // The page shows 324 pixels, so the last position is the text height less that. With a line
  // height of 20, for example, it is 800 - 324 = 476.
  const double end = 40.0 * h_ - 324;
  Hold(44, 410, 30000);  // far longer than the way to the end
  EXPECT_DOUBLE_EQ(log_->ScrollPosition(), end);
  EXPECT_EQ(log_->FirstLine(), int(end) / h_);
  // The part of the first line already scrolled past becomes a negative offset: at 476 and height
  // 20 the first line is 23 and the text sits at 460 - 476 = -16.
  EXPECT_EQ(log_->TextElement()->GetY(), log_->FirstLine() * h_ - int(end));
  // The track runs from 111 to 399, and the knob's lower edge rests on its end.
  EXPECT_EQ(log_->Knob()->GetY(), 111 + 288 - log_->Knob()->GetImage()->GetHeight());
}

TEST_F(PilotsLogPage, TwoSecondsOfTheArrowScrollThreeHundredPixelsAndReleaseStops) {
  OpenWithLines(200);
  Hold(44, 410, 2000);
  // 150 pixels a second, 15 for each 100 ms frame. The second up afterwards takes 150 of the 300
  // back.
  EXPECT_NEAR(log_->ScrollPosition(), 300.0, 1e-6);
  gTicks += 1000;
  Frame(44, 410);  // released: no more
  EXPECT_NEAR(log_->ScrollPosition(), 300.0, 1e-6);
  Hold(44, 100, 1000);  // up
  EXPECT_NEAR(log_->ScrollPosition(), 150.0, 1e-6);
}

TEST_F(PilotsLogPage, AClickOnTheTrackAtTheMiddleGoesToTheMiddle) {
  OpenWithLines(200);
  // The track's middle is 111 + 288 / 2 = 255, which must give half the scroll range whatever the
  // line height.
  Frame(40, 255, true, true);
  Frame(40, 255);
  EXPECT_NEAR(log_->ScrollPosition(), (200.0 * h_ - 324) / 2, 1e-6);
  // The next visit starts at the top again.
  ClickAt(100, 434);  // Back
  ASSERT_TRUE(running_->Panel().IsActive());
  ClickAt(100, 322);
  EXPECT_EQ(log_->ScrollPosition(), 0.0);
  EXPECT_EQ(log_->Knob()->GetY(), 111);
  EXPECT_EQ(log_->TextElement()->GetY(), 0);
}

TEST_F(PilotsLogPage, AShortLogDoesNotScrollAndAMissingOneSaysSo) {
  OpenWithLines(3);
  // Three lines are shorter than the page, so there is no range to scroll and the position stays
  // at zero instead of going negative.
  Hold(44, 410, 2000);
  EXPECT_EQ(log_->ScrollPosition(), 0.0);
  EXPECT_EQ(log_->Knob()->GetY(), 111);
  std::filesystem::remove(dir_.Path() + "/saves/save02.log");
  // Leaving and coming back reads the log again, so the removal shows on the second visit.
  ClickAt(100, 434);
  ClickAt(100, 322);
  EXPECT_EQ(log_->LogText(), "FUICKKKCKCK");
}

TEST_F(PilotsLogPage, ALogBeyondSixtyThousandCharactersIsHeldWhole) {
  OpenWithLines(5000);  // about 70,000 characters
  // No line may be dropped: the page text comes to 68,890 characters, counting one break for each
  // line.
  EXPECT_EQ(log_->LineCount(), 5000);
  EXPECT_GT(log_->LogText().size(), 60000u);
  // This is 8 pixels above the track's end at 399, yet the page is expected at the very end of its
  // range.
  Frame(40, 391, true, true);  // the bottom of the track
  Frame(600, 60);
  EXPECT_EQ(log_->FirstLine(), int(5000.0 * h_ - 324) / h_);
  EXPECT_NE(log_->LogText().find("Log line 4999|"), std::string::npos);
}

TEST_F(CampaignScreens, GoldenPages) {
  LanguageTextRow savedRows[kLanguageTextRowCount];
  std::memcpy(savedRows, gLanguageTextRows, sizeof savedRows);
  struct Text {
    int id;
    const char* text;
  } texts[] = {{TXT_EmptySlot, "Empty slot"}, {TXT_SuccesfullOutOf, "successful of"},
               {TXT_Flown, "flown"},          {TXT_OutOf, "of"},
               {TXT_HoursAnd, "h and"},       {TXT_Minutes, "min"}};
  for (LanguageTextRow& row : gLanguageTextRows)
    for (const Text& t : texts)
      if (row.id == t.id) std::snprintf(row.text, sizeof row.text, "%s", t.text);
  WriteSave(1, "Ann Active", 2);
  WriteSave(4, "Dan Dead", 0);
  Build();
  OpenCampaign();
  ClickRow(*this, 4);
  // A button under the pointer is drawn highlighted, so the pointer is moved away before each
  // picture is taken.
  Settle();
  EXPECT_TRUE(MatchesGolden("campaign_dead_selected", Capture()));
  ClickAt(100, 106);
  Settle();
  EXPECT_TRUE(MatchesGolden("campaign_overwrite_box", Capture()));
  ClickAt(375, 250);
  // Slot 0 is free, so New pilot opens its page directly, without the overwrite box seen for slot
  // 4.
  ClickRow(*this, 0);
  ClickAt(100, 106);
  ASSERT_TRUE(newPilot_->Panel().IsActive());
  ClickAt(300, 105);
  // Editing has been started by the click. The text and its end are set together, so a single
  // frame takes the name and closes the input.
  SetInputText("Erika Lund");
  SetInputDone(true);
  Frame(600, 60);
  ClickAt(214 + 17, 164 + 17);  // immortal
  Settle();
  EXPECT_TRUE(MatchesGolden("campaign_new_pilot", Capture()));
  fe_.config.nextPilotId = 3;
  ClickAt(300, 434);
  ASSERT_TRUE(running_->Panel().IsActive());
  fe_.pilot.save.flightTime = 5400.5f;
  fe_.pilot.save.missionsFlown = 3;
  fe_.pilot.save.successfulMissions = 2;
  fe_.pilot.save.totalScore = 820;
  Settle();
  EXPECT_TRUE(MatchesGolden("campaign_running_active", Capture()));
  // Changing the status in memory is enough: the next frames redraw the page with the skull and
  // without the mission buttons.
  fe_.pilot.save.status = 0;
  Settle();
  EXPECT_TRUE(MatchesGolden("campaign_running_dead", Capture()));
  ClickAt(100, 358);
  Settle();
  EXPECT_TRUE(MatchesGolden("campaign_pilot_settings", Capture()));
  ClickAt(100, 434);
  // Starting the campaign created this log, so the twelve entries are added after its own
  // beginning. It is written before the page opens, since the page reads the file on entry.
  std::string log = ReadTestFile(dir_.Path() + "/saves/save00.log");
  for (int i = 1; i <= 12; ++i)
    log += "-----------------------------------------\r\nMission " + std::to_string(i) +
           ", \"Harbour rescue\"\r\nMission score: " + std::to_string(100 * i) + "\r\n\r\n";
  WriteTestFile(dir_.Path() + "/saves/save00.log", log);
  running_->Log()->SetTickSource(TestTicks);
  ClickAt(100, 322);
  ASSERT_TRUE(running_->Log()->Panel().IsActive());
  // A press on the track scrolls away from the top, so the picture shows the knob and the text
  // part-way down. The clock stands still throughout, so it adds no movement.
  Frame(40, 200, true, true);
  Settle();
  EXPECT_TRUE(MatchesGolden("campaign_pilots_log", Capture()));
  std::memcpy(gLanguageTextRows, savedRows, sizeof savedRows);
}

}  // namespace
