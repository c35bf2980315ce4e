#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MainLoop.h"
#include "app/Startup.h"
#include "engine/frame/FrameMailbox.h"
#include "frontend/FrontEndState.h"

namespace {

std::vector<std::string> gCalls;
int gStartFailures = 0;  // the next n StartMission calls fail
// Its address is what the prepare recorder returns; a null pointer there would mean that loading
// failed.
MissionDefinition gMission;
// Kept apart from gCalls, so seeds can be compared by value and don't show up in the expected call
// strings.
std::vector<uint32_t> gSeeds;

void Record(const char* what) { gCalls.push_back(what); }

class SwitchGameStateTest : public ::testing::Test {
 protected:
  // Also called by hand for each row of the transition table, so it must undo whatever the
  // previous switch recorded or changed in the front-end state. The CD track and the frame
  // counters are not reset here; a test that checks them sets them first.
  void SetUp() override {
    gCalls.clear();
    gSeeds.clear();
    gStartFailures = 0;
    gFrontEndState = FrontEndState();
    gGameStateServices.pauseRenderThread = [] { Record("pause"); };
    gGameStateServices.resumeRenderThread = [] { Record("resume"); };
    gGameStateServices.buildMissionResult = [] {
      Record("result");
      return MissionResult{};
    };
    gGameStateServices.prepareMission = [](MissionRequest*) {
      Record("prepare");
      return &gMission;
    };
    gGameStateServices.startMission = [](MissionRequest, MissionDefinition*) {
      Record("start");
      // Counts down to zero and then succeeds, so a value of 3 gives three failed starts followed
      // by a good one.
      if (gStartFailures > 0) {
        --gStartFailures;
        return 0;
      }
      return 1;
    };
    gGameStateServices.setMissionSeed = [](MissionDefinition*, uint32_t seed) {
      gSeeds.push_back(seed);
    };
    gGameStateServices.logAndSavePilot = [](const MissionResult&, int) { Record("logpilot"); };
    gGameStateServices.applyCampaignChoices = [](MissionRequest&, int) { Record("campaign"); };
    // Records the message itself and returns, which lets a test compare the text and carry on.
    gGameStateServices.fatalError = [](const char* m) { Record(m); };
  }
  void TearDown() override { UseDefaultGameStateServices(); }

  // Current and previous state both start as from, so a later difference in either comes from the
  // switch. The request is a plain integer field, hence the cast.
  void Switch(GameState from, GameState to) {
    gPreviousGameState = gGameState = from;
    gFrontEndState.requestedState = static_cast<int32_t>(to);
    SwitchGameState();
  }
};

// An empty list gives an empty string, which the tables use to say that no call was made.
std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += (s.empty() ? "" : ",") + x;
  return s;
}

// Each row is one switch from a clean start. Pairs of rows differ in one flag to pin down its
// effect: Briefing to Debriefing asks for track 2 only with inFlight set, and Debriefing to Menu
// logs the pilot only with a campaign running. The replay row ends in Flight, so the final state
// can differ from the requested one.
TEST_F(SwitchGameStateTest, TransitionTable) {
  struct Case {
    GameState from, to;
    int inFlight, campaign;
    const char* calls;
    GameState after;
    int wantedTrack;  // -1: unchanged (stays 7)
    int screenEntered, missionPaused;
    int menuFrames;   // -1: unchanged (stays 5)
  } cases[] = {
      {GameState::Flight, GameState::Briefing, 1, 0, "pause", GameState::Briefing, -1, 1, 1, 0},
      {GameState::Flight, GameState::Debriefing, 1, 0, "result,pause", GameState::Debriefing, 2,
       0, 0, 0},
      {GameState::Briefing, GameState::Debriefing, 0, 0, "result", GameState::Debriefing, -1, 0,
       0, -1},
      {GameState::Briefing, GameState::Debriefing, 1, 0, "result", GameState::Debriefing, 2, 0, 0,
       -1},
      {GameState::Debriefing, GameState::Menu, 1, 0, "result", GameState::Menu, -1, 0, 0, -1},
      {GameState::Debriefing, GameState::Menu, 1, 1, "result,logpilot", GameState::Menu, -1, 0, 0,
       -1},
      {GameState::Debriefing, GameState::Replay, 1, 0, "start,resume", GameState::Flight, 3, 0, 0,
       -1},
      {GameState::Menu, GameState::Briefing, 0, 0, "prepare,start", GameState::Briefing, -1, 1, 0,
       -1},
      {GameState::Menu, GameState::Briefing, 0, 1, "campaign,prepare,start", GameState::Briefing,
       -1, 1, 0, -1},
      {GameState::Briefing, GameState::Flight, 0, 0, "resume", GameState::Flight, 3, 0, 0, -1},
      {GameState::Briefing, GameState::Flight, 1, 0, "resume", GameState::Flight, -1, 0, 0, -1},
      {GameState::Menu, GameState::Flight, 0, 0, "", GameState::Flight, -1, 0, 0, -1},
      {GameState::Menu, GameState::Menu, 0, 0, "", GameState::Menu, -1, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SetUp();
    // 7 and 5 are values that no row expects as a new result, so an unwanted write to either
    // global shows up.
    gWantedCdTrack = 7;
    gMenuFrameCount = 5;
    gFrontEndState.inFlight = c.inFlight;
    gFrontEndState.campaignRunning = c.campaign;
    // The constructor sets screenEntered; clear it so that only the switch can.
    gFrontEndState.screenEntered = 0;
    gFrontEndState.missionPaused = 0;
    // Non-zero, so that the reset to 0 on entering flight can be seen.
    gRenderFrameCount = 9;
    Switch(c.from, c.to);
    std::string label = std::to_string(int(c.from)) + "->" + std::to_string(int(c.to));
    EXPECT_EQ(Join(gCalls), c.calls) << label;
    EXPECT_EQ(gGameState, c.after) << label;
    EXPECT_EQ(gPreviousGameState, c.after) << label;
    // The request must be used up, or the next pass would switch again.
    EXPECT_EQ(gFrontEndState.requestedState, 0) << label;
    EXPECT_EQ(gWantedCdTrack, c.wantedTrack < 0 ? 7 : c.wantedTrack) << label;
    EXPECT_EQ(gFrontEndState.screenEntered, c.screenEntered) << label;
    EXPECT_EQ(gFrontEndState.missionPaused, c.missionPaused) << label;
    EXPECT_EQ(gMenuFrameCount, c.menuFrames < 0 ? 5 : c.menuFrames) << label;
    // Entering flight from Briefing or through a replay restarts the frame count; the row from
    // Menu makes no claim about it.
    if (c.after == GameState::Flight && c.from != GameState::Menu) {
      EXPECT_EQ(gRenderFrameCount.load(), 0) << label;
    }
  }
}

TEST_F(SwitchGameStateTest, TenTriesWithFreshSeedsThenMenu) {
  // More failures than the switch has tries, so the loop has to end by its own limit of ten.
  gStartFailures = 100;
  gFrontEndState.screenEntered = 0;
  Switch(GameState::Menu, GameState::Briefing);
  EXPECT_EQ(gGameState, GameState::Menu);
  EXPECT_EQ(gFrontEndState.screenEntered, 1);
  ASSERT_EQ(gSeeds.size(), 10u);
  // Only neighbours are compared: a retry must not repeat the seed that has just failed.
  for (size_t i = 1; i < gSeeds.size(); ++i) EXPECT_NE(gSeeds[i], gSeeds[i - 1]);
  gCalls.clear();
  gStartFailures = 3;
  gFrontEndState.screenEntered = 0;
  Switch(GameState::Menu, GameState::Briefing);
  // The mission is prepared once and only the start is repeated: three failures, then the fourth
  // call succeeds.
  EXPECT_EQ(Join(gCalls), "prepare,start,start,start,start");
  EXPECT_EQ(gGameState, GameState::Briefing);
  EXPECT_EQ(gFrontEndState.screenEntered, 1);
}

// One failure is enough here, since a replay start is not retried; a second try would have
// succeeded. The calls after it match the table's Debriefing to Menu row with a campaign running.
TEST_F(SwitchGameStateTest, FailedReplayGoesToMenuAsLeavingTheDebriefing) {
  gStartFailures = 1;
  gFrontEndState.campaignRunning = 1;
  gFrontEndState.inFlight = 1;
  gFrontEndState.screenEntered = 0;
  Switch(GameState::Debriefing, GameState::Replay);
  EXPECT_EQ(Join(gCalls), "start,result,logpilot");
  EXPECT_EQ(gGameState, GameState::Menu);
  EXPECT_EQ(gFrontEndState.inFlight, 0);
  EXPECT_EQ(gFrontEndState.screenEntered, 1);
}

TEST_F(SwitchGameStateTest, PrepareFailureIsFatal) {
  gGameStateServices.prepareMission = [](MissionRequest*) -> MissionDefinition* { return nullptr; };
  Switch(GameState::Menu, GameState::Briefing);
  // The replacement records nothing, so the message stands alone and shows that no start was
  // attempted after the null.
  EXPECT_EQ(Join(gCalls), "Error loading mission.... sorry");
}

TEST(Pacing, SleepAfterAFlightPass) {
  // About 31.83 ms. The listed times below one period sleep a whole period, cut to 31. Later ones
  // sleep what is left of two periods: 63.67 - 40 = 23.67 gives 23. Past that the result stays at
  // 0 instead of going negative.
  const double p = 1000.0 / 30 - 1.5;
  const std::pair<double, int> cases[] = {{0, 31},  {20, 31}, {31.8, 31}, {40, 23},
                                          {50, 13}, {63, 0},  {63.6, 0},  {200, 0}};
  for (auto [elapsed, want] : cases) EXPECT_EQ(PacingSleepMs(elapsed, p), want) << elapsed;
}

TEST(CdRules, StartStopAndSwitch) {
  // Static, so the lambdas can reach it without a capture.
  static std::vector<std::string> calls;
  CdHooks hooks{[](int a, int b, int f) {
                  calls.push_back("play " + std::to_string(a) + "," + std::to_string(b) + "," +
                                  std::to_string(f));
                },
                [] { calls.push_back("stop"); }};
  // The steps form one sequence and depend on their order. Volume 0.01 doesn't start silent music,
  // yet it keeps playing music going; 0.005 stops it. An unchanged track causes no second play
  // call.
  struct Step {
    double volume;
    int wanted;
    const char* call;  // "" none
  } steps[] = {
      {0.0, 2, ""},         {0.01, 2, ""},      {0.5, 2, "play 2,2,1"}, {0.5, 2, ""},
      {0.5, 3, "play 3,3,1"}, {0.01, 3, ""},    {0.005, 3, "stop"},     {0.0, 3, ""},
      {0.7, 2, "play 2,2,1"},
  };
  // Start from silence with no track, whatever ran earlier.
  gMusicOn = false;
  gPlayingCdTrack = -1;
  for (const Step& s : steps) {
    calls.clear();
    gWantedCdTrack = s.wanted;
    UpdateCdMusic(s.volume, hooks);
    EXPECT_EQ(Join(calls), s.call) << s.volume << " " << s.wanted;
  }
}

TEST(FrontEndState, GlyphOrderIsTheBuiltInString) {
  FrontEndState fe;
  fe.FillGlyphOrders();
  std::string order(fe.smallGlyphOrder);
  ASSERT_EQ(order.size(), 137u);
  EXPECT_EQ(order.substr(0, 4), " abc");
  EXPECT_EQ(order.substr(27, 3), "\xE6\xF8\xE5");
  EXPECT_EQ(order.substr(59, 10), "1234567890");
  // Positions count bytes and each escape is one byte, so from 132 exactly the last five of 137
  // remain.
  EXPECT_EQ(order.substr(132), "\xF1\xD1\x9C\xE7\xC7");
  EXPECT_EQ(std::string(fe.bigOrangeGlyphOrder), order);
  EXPECT_EQ(fe.screenEntered, 1);
  EXPECT_EQ(fe.quitRequested, 0);
}

}  // namespace

namespace {
TEST(TimingLines, FormatAndNoDivisionByZero) {
  TimingLines t;
  // Arguments are milliseconds: 15000 of 60000 is 25.0 percent.
  FormatTimingLines(2500, 400, 60000, 15000, t);
  EXPECT_STREQ(t.loading, "Loadingtime:\t 2.5 sec");
  EXPECT_STREQ(t.speech, "SPEECH Loadingtime:\t 0.4 sec");
  EXPECT_STREQ(t.game, "Time in game:\t\t60 secs");
  EXPECT_STREQ(t.simloop, "Time in simloop:\t 15 secs = 25.0 procent of the time");
  // With no game time the share must print as 0.0, not as the result of 0 / 0.
  FormatTimingLines(0, 0, 0, 0, t);
  EXPECT_STREQ(t.simloop, "Time in simloop:\t 0 secs = 0.0 procent of the time");
}
}  // namespace
