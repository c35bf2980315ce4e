/*
 * Drives the menu screens by pointer input alone and checks the widgets, the mission request
 * fields and the drawn pictures that result. The fixture renders headless into a 640 x 480
 * surface. Build must come first, and OpenList must come before any click meant for the list or
 * the options page. Frame and ClickAt run pages under the start screen's root panel, while
 * StandAloneFrame runs the briefing and debriefing with their own panels, which redo their entry
 * work when screenEntered is set. Choices travel through fe_, so one page's click shows up in
 * another's state. The plain high score tests need no fixture and work on a local ConfigBlock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/game/GameState.h"
#include "engine/language/Language.h"
#include "engine/sound/AudioMixer.h"
#include "engine/window/Display.h"
#include "frontend/FrontEndState.h"
#include "frontend/MousePointer.h"
#include "frontend/Screens.h"
#include "frontend/campaign/CampaignScreens.h"
#include "frontend/missions/HighScores.h"
#include "frontend/missions/MissionScreens.h"
#include "frontend/screens/FrontEndObjects.h"
#include "mission/data/MissionDefinition.h"
#include "mission/data/MissionList.h"
#include "platform/MessageBox.h"
#include "tests/GoldenImage.h"
#include "tests/TestSupport.h"
#include "tools/DemoMenus.h"

namespace {

// The generated menu pictures, a 640 x 480 back buffer, the start screen
// with the mission pages and the two stand-alone screens, over a mission
// list of the test's size.
class MissionScreens : public ::testing::Test {
 protected:
  // Headline values are overwritten by id parity, 28 for even and 36 for odd, which gives the
  // layout fixed numbers. The old values go to saved_ in row order, because gHeadlineRows is
  // global and outlives the test.
  void SetUp() override {
    SetHeadlessForTests(true);
    std::string error;
    ASSERT_TRUE(GenerateDemoMenus(dir_.Path(), error)) << error;
    OpenLog("menu.log", "mission screens test");
    for (HeadlineRow& row : gHeadlineRows) {
      saved_.push_back(row.value);
      row.value = row.id % 2 == 0 ? 28 : 36;
    }
  }
  void TearDown() override {
    // The loop runs over saved_ and not over the table, so nothing is written back when SetUp
    // stopped at its ASSERT before saving a row.
    for (size_t i = 0; i < saved_.size(); ++i) gHeadlineRows[i].value = saved_[i];
    gMissionList.Clear();
    SetHeadlessForTests(false);
  }
  // Missions 0 .. n - 1; freeFlight: the id of the one free flight.
  static void FillList(int n, int freeFlight = -1) {
    // Entries are pushed at the head from the highest id down, so the list ends up in ascending
    // order: for n = 3 it grows as 2, then 1-2, then 0-1-2. The nodes are linked by hand, hence
    // the count must be set by hand as well.
    gMissionList.Clear();
    for (int i = n - 1; i >= 0; --i) {
      auto* e = new MissionListEntry;
      e->id = i;
      e->type = i == freeFlight ? kMissionFreeFlight : 1;
      e->title = "Mission " + std::to_string(i);
      e->next = gMissionList.head;
      gMissionList.head = e;
    }
    gMissionList.count = n;
  }
  // The mission list is filled before the screens are built, and objects_ is created before a
  // screen gets the context. list_ is read last, from fe_, and stays null until this has run.
  void Build(int missions, int freeFlight = -1) {
    FillList(missions, freeFlight);
    target_ = std::make_unique<DisplaySurface>(640, 480, PixelFormat::Xrgb8888);
    gMenuOriginX = gMenuOriginY = 0;
    pointer_.SetX(320);
    pointer_.SetY(240);
    objects_.Create(fe_, nullptr, target_.get(), nullptr, &pointer_);
    start_.SetContext(&fe_);
    start_.Build();
    briefing_.SetContext(&fe_);
    briefing_.Build();
    debriefing_.SetContext(&fe_);
    debriefing_.Build();
    list_ = static_cast<MissionListScreen*>(fe_.missionListScreen);
  }
  // Runs one frame of the start screen and whatever page is open below it. justPressed is the
  // press edge and is rewritten on each call, so a press lasts exactly one frame; a press also
  // counts as the button being down.
  void Frame(int x, int y, bool press = false, bool held = false) {
    pointer_.x = float(x);
    pointer_.y = float(y);
    pointer_.justPressed[0] = press;
    pointer_.buttons[0] = held || press;
    RunMenuFrame(start_, *fe_.rootPanel, fe_, nullptr, false, true);
  }
  // Three frames make a click: the first moves the pointer there with the button up, the second
  // carries the press and the third releases it. Repeated clicks at one spot are therefore
  // separate presses, which the scrolling tests rely on.
  void ClickAt(int x, int y) {
    Frame(x, y);
    Frame(x, y, true);
    Frame(x, y);
  }
  // Passes the screen's own panel instead of the root panel. The default point is far from the
  // buttons at y = 434, so a call without coordinates only lets the screen do its entry and
  // drawing.
  void StandAloneFrame(Screen& s, int x = 600, int y = 10, bool press = false) {
    pointer_.x = float(x);
    pointer_.y = float(y);
    pointer_.justPressed[0] = press;
    RunMenuFrame(s, s.Panel(), fe_, nullptr, false, false);
  }
  // The ASSERT leaves only this helper when it fails; the calling test goes on with its next line.
  void OpenList() {
    ClickAt(120, 178);  // Single mission
    ASSERT_TRUE(list_->Panel().IsActive());
  }
  GoldenImage Capture() { return CaptureImage(BackBuffer{*target_}, 640, 480); }
  // Adapter that gives CaptureImage its pixels as RGB whatever the surface format is. It only
  // refers to the surface, so it must not outlive target_.
  struct BackBuffer {
    const DisplaySurface& s;
    uint32_t Rgb(int x, int y) const { return UnpackRgb(s.Format(), s.PixelAt(x, y)); }
  };

  ScopedTempDir dir_;
  std::vector<int> saved_;
  // Members are destroyed in reverse order, so the screens and objects_ go before the state,
  // pointer and surface whose addresses they were given. Keep that order when adding a member.
  std::unique_ptr<DisplaySurface> target_;
  MousePointer pointer_;
  FrontEndState fe_;
  FrontEndObjects objects_;
  StartScreen start_;
  BriefingScreen briefing_;
  DebriefingScreen debriefing_;
  // Borrowed from fe_, not owned.
  MissionListScreen* list_ = nullptr;
};

// Nine rows are visible, so 30 missions scroll by at most 30 - 9 = 21 rows. The track runs from
// 147 to 399 and the thumb is 40 high, which puts its lowest top edge at 147 + 252 - 40 = 359.
TEST_F(MissionScreens, TrackPositionsGiveTheFirstRowAndTheThumb) {
  struct Case {
    int missions, trackY, firstRow, thumbY;
  } cases[] = {
      {30, 147, 0, 147},
      {30, 399, 21, 147 + 252 - 40},  // computes to 22, clamped to 21
      {9, 399, 0, 147},               // nothing to scroll: no 0/0
      {5, 300, 0, 147},
  };
  Build(30);
  OpenList();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missions);
    FillList(c.missions);
    // The list is replaced while its page is open, so the page has to be told the new count before
    // the next frame.
    list_->SetMissionCount(c.missions);
    Frame(40, c.trackY, true);
    // Releases the button, so the next case begins with a fresh press.
    Frame(40, c.trackY);
    EXPECT_EQ(list_->FirstRow(), c.firstRow);
    EXPECT_EQ(list_->Thumb()->GetY(), c.thumbY);
    EXPECT_EQ(fe_.trainingMission, 1);
  }
}

// Text 0 carries the title of the chosen mission and moves to its row; the other visible titles
// follow from text 1 on. Rows start at y = 129 and are 32 high, so row 2 is clicked at 129 + 64 +
// 10 = 203.
TEST_F(MissionScreens, ScrollingHidesAndRestoresTheChosenMission) {
  Build(30);
  OpenList();
  ClickAt(200, 129 + 32 * 2 + 10);  // row 2
  EXPECT_EQ(list_->ChosenMission(), 2);
  EXPECT_STREQ(list_->TextSurf(0)->GetText(), "Mission 2");
  EXPECT_EQ(list_->Text(0)->GetY(), 131 + 64);
  EXPECT_EQ(fe_.missionRequest.missionIndex, 2);
  for (int i = 0; i < 4; ++i) ClickAt(40, 410);  // down four rows
  EXPECT_EQ(list_->FirstRow(), 4);
  // With row 4 on top, mission 2 is out of view: its text goes blank, yet the request still holds
  // 2. Scrolling must not change the choice.
  EXPECT_STREQ(list_->TextSurf(0)->GetText(), "");
  EXPECT_STREQ(list_->TextSurf(1)->GetText(), "Mission 4");
  EXPECT_EQ(fe_.missionRequest.missionIndex, 2);
  ClickAt(40, 135);  // up one: the chosen mission is still above the top
  EXPECT_STREQ(list_->TextSurf(0)->GetText(), "");
  // Three more steps take the first row from 3 to 0. The chosen mission comes back into view on
  // row 2 without a new click.
  for (int i = 0; i < 3; ++i) ClickAt(40, 135);
  EXPECT_EQ(list_->FirstRow(), 0);
  EXPECT_EQ(list_->SelectedRow(), 2);
  EXPECT_STREQ(list_->TextSurf(0)->GetText(), "Mission 2");
  for (int i = 0; i < 3; ++i) ClickAt(40, 135);  // stops at the top
  EXPECT_EQ(list_->FirstRow(), 0);
}

// The list has ids 0 to 4, but a click on the empty row 7 still stores first row + row = 0 + 7.
// The lookup then yields null, and the chosen title stays blank.
TEST_F(MissionScreens, ARowBelowTheLastMissionStoresAnIdTheStartTakesAsRandom) {
  Build(5);
  OpenList();
  ClickAt(200, 129 + 32 * 7 + 10);
  EXPECT_EQ(fe_.missionRequest.missionIndex, 7);
  EXPECT_EQ(gMissionList.FindById(7), nullptr);
  EXPECT_STREQ(list_->TextSurf(0)->GetText(), "");
}

TEST_F(MissionScreens, CheckMarksBlueAndYellowAndNoneFromId200) {
  Build(205);
  // The flags are set before the page opens, so its first frame already shows the marks. A
  // finished mission gets the yellow mark while it is selected and the blue one otherwise.
  fe_.config.missionDone[0] = 1;
  fe_.config.missionDone[1] = 1;
  OpenList();
  EXPECT_TRUE(list_->CheckMark(0)->IsActive());
  EXPECT_EQ(list_->CheckMark(0)->GetImage(), list_->CheckYellow());  // row 0 selected
  EXPECT_EQ(list_->CheckMark(1)->GetImage(), list_->CheckBlue());
  EXPECT_FALSE(list_->CheckMark(2)->IsActive());
  // The last rows show ids 196..204; the flags end at 199.
  Frame(40, 399, true);
  Frame(40, 399);
  // 205 - 9 = 196 is the last possible first row, so row 4 shows id 200, the first id without a
  // flag, and row 8 shows id 204.
  ASSERT_EQ(list_->FirstRow(), 196);
  for (int r = 4; r < 9; ++r) EXPECT_FALSE(list_->CheckMark(r)->IsActive()) << r;
}

// Start positions count from 0, so the stored 2 is the third one. A free flight has only two,
// which forces the selection down to 1 and writes that back to the request.
TEST_F(MissionScreens, FreeFlightOffersTwoStartPositionsAndAnotherMissionThree) {
  fe_.missionRequest.startPosition = 2;
  Build(12, 4);
  MissionOptionsScreen* options = list_->Options();
  EXPECT_EQ(options->Group(MissionOptionsScreen::kStartPosition).GetSelected(), 2);
  OpenList();
  ClickAt(200, 129 + 32 * 4 + 10);  // the free flight
  ClickAt(300, 434);                // Next
  ASSERT_TRUE(options->Panel().IsActive());
  EXPECT_EQ(options->Group(MissionOptionsScreen::kStartPosition).GetSelected(), 1);
  EXPECT_EQ(options->Group(MissionOptionsScreen::kStartPosition).Count(), 2);
  EXPECT_EQ(fe_.missionRequest.startPosition, 1);
  EXPECT_TRUE(options->StartPosition3Gone()->IsActive());
  ClickAt(100, 434);  // Cancel
  ASSERT_TRUE(list_->Panel().IsActive());
  ClickAt(200, 129 + 32 * 1 + 10);
  ClickAt(300, 434);
  EXPECT_EQ(options->Group(MissionOptionsScreen::kStartPosition).Count(), 3);
  // Offering the third position again does not bring back the earlier 2; the selection lowered for
  // the free flight stays until the player clicks.
  EXPECT_EQ(options->Group(MissionOptionsScreen::kStartPosition).GetSelected(), 1);
  EXPECT_FALSE(options->StartPosition3Gone()->IsActive());
  // Option buttons start at x = 214 and are 36 apart, so index 2 is at 214 + 72 = 286; the added
  // 17 lands near the middle of the button.
  ClickAt(286 + 17, 200 + 17);  // the third is offered again
  EXPECT_EQ(fe_.missionRequest.startPosition, 2);
}

TEST_F(MissionScreens, ChoicesAreWrittenEveryFrameAndKeptThroughCancel) {
  Build(12);
  MissionOptionsScreen* options = list_->Options();
  OpenList();
  ClickAt(300, 434);
  // The index in the x term is the value stored: button 6 gives weather 6 and button 4 gives time
  // of day 4. For crashes and the time limit, button 0 gives 0.
  ClickAt(214 + 36 * 6 + 17, 128 + 17);  // weather random
  ClickAt(214 + 36 * 4 + 17, 164 + 17);  // time of day random
  ClickAt(214 + 17, 236 + 17);           // crashes off
  ClickAt(214 + 17, 272 + 17);           // time limit off
  EXPECT_EQ(fe_.missionRequest.weather, 6);
  EXPECT_EQ(fe_.missionRequest.timeOfDay, 4);
  EXPECT_EQ(fe_.missionRequest.crashes, 0);
  EXPECT_EQ(fe_.missionRequest.timeLimit, 0);
  // Physics wraps: up from 1 gives 0, down from 0 gives 1.
  EXPECT_EQ(options->PhysicsValue(), 1);
  ClickAt(230, 100);
  EXPECT_EQ(options->PhysicsValue(), 0);
  EXPECT_EQ(fe_.missionRequest.physicsMode, 0);
  ClickAt(230, 118);
  EXPECT_EQ(options->PhysicsValue(), 1);
  ClickAt(230, 118);
  EXPECT_EQ(options->PhysicsValue(), 0);
  // Cancel goes back to the list but does not undo the choices. Next opens the page again with the
  // same selections, and the request still agrees with them.
  ClickAt(100, 434);  // Cancel
  ClickAt(300, 434);  // Next
  EXPECT_EQ(fe_.missionRequest.weather, 6);
  EXPECT_EQ(options->Group(MissionOptionsScreen::kWeather).GetSelected(), 6);
  EXPECT_EQ(fe_.missionRequest.physicsMode, 0);
  ClickAt(300, 434);  // Fly
  EXPECT_EQ(fe_.requestedState, int32_t(GameState::Briefing));
}

TEST_F(MissionScreens, BriefingButtonsWindLineAndTitle) {
  Build(12);
  MissionDefinition definition;
  // The name is 60 characters long and the title is expected to hold 59, so this checks the cut as
  // well as the copy.
  std::memset(definition.typeName, 'T', 60);
  definition.typeName[60] = 0;
  std::snprintf(definition.missionText, sizeof definition.missionText, "%s",
                std::string(2000, 'a').c_str());
  // Every sixth character becomes a space, which leaves words of five letters for the wrapping to
  // break at. The 333 spaces leave 1667 letters, among them a last word of two.
  for (int i = 5; i < 2000; i += 6) definition.missionText[i] = ' ';
  fe_.mission = &definition;
  struct Case {
    double speed, gust, direction;
    int compassId;
  } cases[] = {{12.4, 7.9, 350, TXT_North + 7}, {3, 1, 360, TXT_North}};
  for (const Case& c : cases) {
    fe_.windSpeed = c.speed;
    fe_.windGust = c.gust;
    fe_.windDirection = c.direction;
    // The wind line is written on entry, so each case has to enter the screen anew to see its own
    // values.
    fe_.screenEntered = 1;
    StandAloneFrame(briefing_);
    char want[200];
    std::snprintf(want, sizeof want, "%.0f %s %.0f %s %s", c.speed, gLanguage.Text(TXT_To),
                  c.speed + c.gust, gLanguage.Text(TXT_KtsFrom), gLanguage.Text(c.compassId));
    EXPECT_STREQ(gBriefingWindText, want);
  }
  EXPECT_EQ(std::strlen(gBriefingTitle), 59u);
  // The whole text is wrapped: its last word is there.
  std::string wrapped = briefing_.Wrapped();
  EXPECT_GT(wrapped.size(), 2000u);
  EXPECT_GT(std::count(wrapped.begin(), wrapped.end(), '|'), 10);
  // Line breaks are '|' in the wrapped text, so sizes cannot be compared directly. Equal letter
  // counts show that no part of the text was dropped.
  EXPECT_EQ(std::count(wrapped.begin(), wrapped.end(), 'a'),
            std::count(definition.missionText, definition.missionText + 2000, 'a'));
  EXPECT_TRUE(briefing_.Button(0)->IsActive());
  EXPECT_TRUE(briefing_.Button(1)->IsActive());
  EXPECT_FALSE(briefing_.Button(2)->IsActive());
  // From a pause: Abort and Resume; the next entry from the menus again
  // Reject and Takeoff.
  fe_.missionPaused = 1;
  fe_.screenEntered = 1;
  StandAloneFrame(briefing_);
  EXPECT_FALSE(briefing_.Button(0)->IsActive());
  EXPECT_TRUE(briefing_.Button(2)->IsActive());
  EXPECT_TRUE(briefing_.Button(3)->IsActive());
  // The entry consumes the pause flag, so a later entry shows the pause buttons only if the flag
  // is set again.
  EXPECT_EQ(fe_.missionPaused, 0);
  StandAloneFrame(briefing_, 300, 434);
  StandAloneFrame(briefing_, 300, 434, true);
  EXPECT_EQ(fe_.requestedState, int32_t(GameState::Flight));  // Resume
  // Cleared so that the next check cannot pass on the request left by this one.
  fe_.requestedState = 0;
  // Paused again, with the sound silenced as the flight leaves it.
  fe_.missionPaused = 1;
  fe_.screenEntered = 1;
  StandAloneFrame(briefing_);
  gAudioMixer.speech.Deactivate();
  StandAloneFrame(briefing_, 100, 434);
  StandAloneFrame(briefing_, 100, 434, true);
  EXPECT_EQ(fe_.requestedState, int32_t(GameState::Debriefing));  // Abort
  EXPECT_TRUE(gAudioMixer.speech.IsActive());  // the flight left it silenced
  fe_.screenEntered = 1;
  StandAloneFrame(briefing_);
  EXPECT_TRUE(briefing_.Button(0)->IsActive());
  EXPECT_FALSE(briefing_.Button(3)->IsActive());
  fe_.requestedState = 0;
  // Speech is switched off by hand to tell the two ways out apart: Abort turns it on again, while
  // Reject leaves it as it was. Both request the debriefing.
  gAudioMixer.speech.Deactivate();
  StandAloneFrame(briefing_, 100, 434);
  StandAloneFrame(briefing_, 100, 434, true);
  EXPECT_EQ(fe_.requestedState, int32_t(GameState::Debriefing));  // Reject: silent
  EXPECT_FALSE(gAudioMixer.speech.IsActive());
  // The mixer is global, so speech is turned on again for later tests. The mission pointer is
  // cleared because it points at a local of this test.
  gAudioMixer.speech.Activate();
  fe_.mission = nullptr;
}

TEST_F(MissionScreens, DebriefingRowsFromAFixtureResult) {
  Build(12);
  MissionResult& r = fe_.missionResult;
  // The not applicable value prints as a text instead of a number. The other fields print plainly,
  // and the realism of 0.75 becomes 75.
  r.outcomePoints = r.goalsPoints = r.timePoints = kPointsNotApplicable;
  r.damagePoints = 5;
  r.errorPoints = -10;
  r.score = 1234;
  std::memset(r.outcomeText, 'o', 99);
  std::snprintf(r.goalsText, sizeof r.goalsText, "All goals");
  r.errorCount = 2;
  std::snprintf(r.errorTexts[0], 256, "First error");
  std::memset(r.errorTexts[1], 'e', 255);
  r.errorTexts[1][255] = 0;
  fe_.pilot.save.realism = 0.75;
  fe_.screenEntered = 1;
  StandAloneFrame(debriefing_);
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(debriefing_.Right(i), gLanguage.Text(TXT_NotAvailable));
  EXPECT_STREQ(debriefing_.Right(3), "5");
  EXPECT_STREQ(debriefing_.Right(4), "-10");
  EXPECT_STREQ(debriefing_.Right(5), "75");
  EXPECT_STREQ(debriefing_.Right(6), "1234");
  // The outcome text of 99 characters is cut to 39 in the left column.
  EXPECT_EQ(std::strlen(debriefing_.Left(0)), 39u);
  EXPECT_STREQ(debriefing_.Left(1), "All goals");
  // Right alignment is checked with two numbers of different width, "5" and "-10": x plus text
  // width must reach 605 for both.
  for (int i : {3, 4})
    EXPECT_EQ(debriefing_.RightElement(i)->GetX() + debriefing_.RightText(i)->GetTextWidth(), 605);
  // Each error is followed by '|', including the last one, and a text of 255 characters is kept
  // whole.
  EXPECT_EQ(std::string(debriefing_.Errors()), "First error|" + std::string(255, 'e') + "|");
  EXPECT_TRUE(start_.Panel().IsActive());
  EXPECT_EQ(fe_.missionEnded, 1);
}

// Replay is offered outside a campaign, in training, or when the pilot's replay option is set. One
// condition is enough, so only a campaign flight with neither of the other two is refused.
TEST_F(MissionScreens, ReplayIsOfferedByTheRules) {
  Build(12);
  struct Case {
    int campaign, training, option;
    bool replay;
  } cases[] = {{0, 0, 0, true}, {1, 0, 0, false}, {1, 1, 0, true}, {1, 0, 1, true}};
  for (const Case& c : cases) {
    fe_.campaignRunning = c.campaign;
    fe_.trainingMission = c.training;
    fe_.pilot.save.replayOption = uint8_t(c.option);
    fe_.screenEntered = 1;
    StandAloneFrame(debriefing_);
    EXPECT_EQ(debriefing_.Replay()->IsActive(), c.replay) << c.campaign << c.training << c.option;
  }
}

TEST_F(MissionScreens, GoldenPages) {
  Build(30, 3);
  fe_.config.missionDone[1] = 1;
  OpenList();
  ClickAt(200, 129 + 32 * 3 + 10);
  // Parks the pointer at the same spot before each capture, so the picture does not depend on
  // where the last click was.
  Frame(500, 60);
  EXPECT_TRUE(MatchesGolden("missions_list", Capture()));
  ClickAt(300, 434);
  Frame(500, 60);
  EXPECT_TRUE(MatchesGolden("missions_options_freeflight", Capture()));
  // Cancel and a different mission give the same page without the free flight restriction, for the
  // second options picture.
  ClickAt(100, 434);
  ClickAt(200, 129 + 32 * 2 + 10);
  ClickAt(300, 434);
  Frame(500, 60);
  EXPECT_TRUE(MatchesGolden("missions_options", Capture()));

  MissionDefinition definition;
  std::snprintf(definition.typeName, sizeof definition.typeName, "Sea rescue");
  std::snprintf(definition.missionText, sizeof definition.missionText,
                "A fishing boat has capsized two miles off the harbour. Three people are in "
                "the water. Fly out, hoist them aboard and bring them to the hospital.");
  fe_.mission = &definition;
  fe_.activeRequest.weather = 3;
  fe_.activeRequest.timeOfDay = 1;
  fe_.windSpeed = 12.4;
  fe_.windGust = 7.9;
  fe_.windDirection = 350;
  fe_.screenEntered = 1;
  StandAloneFrame(briefing_, 500, 60);
  EXPECT_TRUE(MatchesGolden("missions_briefing", Capture()));
  // Only the pause flag changes between the two briefing pictures, so they should differ in the
  // buttons alone.
  fe_.missionPaused = 1;
  fe_.screenEntered = 1;
  StandAloneFrame(briefing_, 500, 60);
  EXPECT_TRUE(MatchesGolden("missions_briefing_paused", Capture()));
  fe_.mission = nullptr;

  MissionResult& r = fe_.missionResult;
  std::snprintf(r.outcomeText, sizeof r.outcomeText, "Completed");
  std::snprintf(r.goalsText, sizeof r.goalsText, "3 of 3");
  std::snprintf(r.timeText, sizeof r.timeText, "2 min below");
  std::snprintf(r.damageText, sizeof r.damageText, "None");
  r.outcomePoints = 100;
  r.goalsPoints = 300;
  r.timePoints = 20;
  r.damagePoints = 0;
  r.errorPoints = -10;
  // The score agrees with the rows above it: 100 + 300 + 20 + 0 - 10 = 410.
  r.score = 410;
  r.errorCount = 2;
  std::snprintf(r.errorTexts[0], 256, "Gear not lowered before landing");
  std::snprintf(r.errorTexts[1], 256, "Door opened in forward flight");
  fe_.pilot.save.realism = 0.75;
  fe_.screenEntered = 1;
  StandAloneFrame(debriefing_, 500, 60);
  EXPECT_TRUE(MatchesGolden("missions_debriefing", Capture()));
}


// The flight time has a fraction on purpose, since entries store whole seconds.
HighScorePilot PilotOf(const char* name, int id, int score) {
  return HighScorePilot{name, id, "Captain", 2, score, 3725.9};
}

// An entry belongs to a name and an id together. The same pair with a higher score replaces score,
// status, rank and time in place (7200.4 is stored as 7200); the same id under a new name is
// another pilot to the list.
TEST(HighScoreList, TheSamePilotKeepsOneEntryARenamedOneGetsASecond) {
  ConfigBlock config{};
  InsertHighScore(config, PilotOf("Ann", 1, 100));
  HighScorePilot later{"Ann", 1, "Major", 1, 300, 7200.4};
  InsertHighScore(config, later);
  ASSERT_EQ(config.highScoreCount, 1);
  EXPECT_EQ(config.highScores[0].score, 300);
  EXPECT_EQ(config.highScores[0].status, 1);
  EXPECT_STREQ(config.highScores[0].rankName, "Major");
  EXPECT_EQ(config.highScores[0].flightTime, 7200);
  InsertHighScore(config, PilotOf("Anna", 1, 500));
  ASSERT_EQ(config.highScoreCount, 2);
  EXPECT_STREQ(config.highScores[0].name, "Anna");  // best first
  EXPECT_STREQ(config.highScores[1].name, "Ann");
}

TEST(HighScoreList, AFullListIsBeatenOnlyByAHigherScore) {
  ConfigBlock config{};
  // Fifteen pilots share one name but have ids 100 to 114, so each keeps an entry. Their scores
  // run from 1000 down to 860.
  for (int i = 0; i < 15; ++i) InsertHighScore(config, PilotOf("P", 100 + i, 1000 - 10 * i));
  ASSERT_EQ(config.highScoreCount, 15);
  EXPECT_EQ(config.highScores[14].score, 860);
  // Equal to the last score, so it is refused: a full list takes only a strictly higher one.
  InsertHighScore(config, PilotOf("Tie", 7, 860));
  EXPECT_EQ(config.highScoreCount, 15);
  for (const HighScoreEntry& e : config.highScores) EXPECT_STRNE(e.name, "Tie");
  InsertHighScore(config, PilotOf("New", 8, 955));
  EXPECT_EQ(config.highScoreCount, 15);
  for (int i = 1; i < 15; ++i) EXPECT_GE(config.highScores[i - 1].score, config.highScores[i].score);
  // 955 belongs between 960 at index 4 and 950 at index 5. The entries below move down one, 860
  // drops out and 870 becomes the last.
  EXPECT_STREQ(config.highScores[5].name, "New");
  EXPECT_EQ(config.highScores[14].score, 870);
}

TEST(HighScoreList, ALongRankTitleIsCutAt49) {
  ConfigBlock config{};
  std::string title(51, 'r');
  HighScorePilot p{"Bo", 3, title.c_str(), 2, 10, 0};
  InsertHighScore(config, p);
  EXPECT_EQ(std::string(config.highScores[0].rankName), std::string(49, 'r'));
}

// Hours and minutes are shown and seconds are cut off: 3725 is 1 h 2 min 5 s, giving 01:02. From
// 99 hours on only the hours remain, so 98:59 is the last value with minutes.
TEST(HighScoreList, FlightTimeCells) {
  struct Case {
    int seconds;
    const char* cell;
  } cases[] = {{3725, "01:02"}, {0, "00:00"}, {119, "00:01"},
               {98 * 3600 + 59 * 60, "98:59"}, {99 * 3600 + 59 * 60 + 59, "99"},
               {123 * 3600, "123"}};
  for (const Case& c : cases) {
    char out[50];
    FormatFlightTime(c.seconds, out, sizeof out);
    EXPECT_STREQ(out, c.cell) << c.seconds;
  }
}

// Scores are inserted out of order, and the page must list them best first: 9000, 4100, 2200. The
// 360000 seconds of the first are 100 hours, so its time cell has no minutes.
TEST_F(MissionScreens, HighScorePageFromTheCampaignPage) {
  fe_.config = ConfigBlock{};
  InsertHighScore(fe_.config, HighScorePilot{"Ann", 1, "Captain", 2, 4100, 3725});
  InsertHighScore(fe_.config, HighScorePilot{"Bert", 2, "Lieutenant", 0, 2200, 119});
  InsertHighScore(fe_.config, HighScorePilot{"Cleo", 3, "Major", 1, 9000, 360000});
  Build(12);
  ClickAt(120, 214);  // Campaign
  // The cast relies on the campaign page being the start screen's first child.
  auto* campaign = static_cast<CampaignScreen*>(start_.Child(0));
  ASSERT_TRUE(campaign->Panel().IsActive());
  ClickAt(100, 178);  // High scores
  HighScoreScreen* scores = campaign->Scores();
  ASSERT_TRUE(scores->Panel().IsActive());
  EXPECT_STREQ(scores->Cell(0, 0), "Cleo");
  EXPECT_STREQ(scores->Cell(0, 2), "100");
  EXPECT_STREQ(scores->Cell(1, 1), "Captain");
  EXPECT_STREQ(scores->Cell(1, 2), "01:02");
  EXPECT_STREQ(scores->Cell(2, 2), "00:01");
  EXPECT_STREQ(scores->Cell(2, 4), "2200");
  // Rows past the last entry are blank.
  EXPECT_STREQ(scores->Cell(3, 0), "");
  Frame(500, 60);
  EXPECT_TRUE(MatchesGolden("missions_highscores", Capture()));
  ClickAt(100, 434);  // Back
  EXPECT_TRUE(campaign->Panel().IsActive());
}

}  // namespace
