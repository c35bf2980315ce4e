/*
 * Presses keys on a running demo flight and checks how the step answers: pausing, the leave
 * question, the waypoint prompt, console lines, muting and view modes. Tests write gKeyTable,
 * mostly through Tap, then read gFlightFlags, requested() and the console's ring of lines. Some
 * set flags, the flight model's pitch or the drawn-frame count directly to reach a state without
 * playing up to it. A step is 1/30 s, so counted steps measure time.
 */
#include <cstring>
#include <string>

#include "engine/language/LanguageIds.h"
#include "engine/frame/FrameMailbox.h"
#include "engine/render/RenderFrame.h"
#include "mission/sim/MessageConsole.h"
#include "platform/WindowMessages.h"
#include "tests/SimulationTestSupport.h"

namespace {

// The system keys of the step on the started demo mission.
class SimulationStep : public SimulationFixture {
 protected:
  // A failed ASSERT in the base SetUp only returns from that function, so the failure is checked
  // before a flight is started. requested() is static and outlives a test; it is reset last so
  // that requests made during the start do not count.
  void SetUp() override {
    SimulationFixture::SetUp();
    if (HasFatalFailure()) return;
    StartFlight(0);
    for (int i = 0; i < 3; ++i) Step();
    requested() = GameState(0);
  }
  // The lines run from head up to, but not including, tail, wrapping at kConsoleSlots; head equal
  // to tail counts as none.
  int ConsoleLines() const {
    int n = 0;
    for (int i = gMessageConsole.head; i != gMessageConsole.tail; i = (i + 1) % kConsoleSlots) ++n;
    return n;
  }
  bool ConsoleHas(const char* text) const {
    for (int i = gMessageConsole.head; i != gMessageConsole.tail; i = (i + 1) % kConsoleSlots)
      if (std::string(gMessageConsole.lines[i]).find(text) != std::string::npos) return true;
    return false;
  }
  // Adding kConsoleSlots - 1 steps back one slot without going negative: a tail of 0 gives the
  // last slot. The text may be any part of the line.
  bool LastConsoleLineIs(const char* text) const {
    int last = (gMessageConsole.tail + kConsoleSlots - 1) % kConsoleSlots;
    return std::string(gMessageConsole.lines[last]).find(text) != std::string::npos;
  }
};

TEST_F(SimulationStep, ShiftHeldKeepsTheFlightButShiftWithF1LeavesForTheBriefing) {
  gKeyTable[VK_SHIFT] = 1;
  Step();
  Tap(VK_F1);
  EXPECT_EQ(requested(), GameState(0)) << "Shift held before F1";
  // Shift needs a step released, so that the next Tap makes it go down in the same poll as F1.
  gKeyTable[VK_SHIFT] = 0;
  Step();
  Tap(VK_F1, VK_SHIFT);
  EXPECT_EQ(requested(), GameState::Briefing) << "both pressed in the same step";
  EXPECT_EQ(gFlightFlags.audioMutedForMenus, 1);
}

TEST_F(SimulationStep, LeaveQuestionNoResumesYesLeavesInTheSameStep) {
  Tap(VK_ESCAPE);
  EXPECT_EQ(gFlightFlags.leaveConfirmShowing, 1);
  Tap('N');
  EXPECT_EQ(gFlightFlags.leaveConfirmShowing, 0);
  EXPECT_EQ(requested(), GameState(0));

  // The keys are set by hand because Tap would add a second step with the key up. Here Escape goes
  // up and Y goes down in one poll, and the checks follow that single step.
  gKeyTable[VK_ESCAPE] = 1;
  Step();
  gKeyTable[VK_ESCAPE] = 0;
  gKeyTable['Y'] = 1;
  Step();
  gKeyTable['Y'] = 0;
  EXPECT_EQ(requested(), GameState::Debriefing);
  EXPECT_EQ(gFlightFlags.leaveConfirmShowing, 0);
  EXPECT_EQ(gFlightFlags.leaveRequested, 0);
  EXPECT_EQ(gFlightFlags.audioMutedForMenus, 1);
}

TEST_F(SimulationStep, PauseStopsTheWorldAndEscapeStillAsks) {
  Tap('P');
  ASSERT_EQ(gFlightFlags.paused, 1);
  EXPECT_TRUE(LastConsoleLineIs(gLanguage.Text(TXT_GamePaused)));
  SimHelicopterPose before = SimHelicopter();
  double rpm = SimFlightOutput().rotorRpm;
  for (int i = 0; i < 10; ++i) Step();
  // Exact equality is meant: a paused step must not move the height or the rotor speed even
  // slightly.
  EXPECT_EQ(SimHelicopter().position.y, before.position.y);
  EXPECT_EQ(SimFlightOutput().rotorRpm, rpm);
  Tap(VK_F1);
  EXPECT_EQ(requested(), GameState(0)) << "F1 does nothing while paused";
  Tap(VK_ESCAPE);
  EXPECT_EQ(gFlightFlags.leaveConfirmShowing, 1);
  Tap('N');
  EXPECT_EQ(gFlightFlags.leaveConfirmShowing, 0);
  EXPECT_EQ(gFlightFlags.paused, 1) << "still paused after No";
  Tap('P');
  EXPECT_EQ(gFlightFlags.paused, 0);
  EXPECT_TRUE(LastConsoleLineIs(gLanguage.Text(TXT_GameResumed)));
}

TEST_F(SimulationStep, WaypointPromptClosesByItselfAfterFiveSeconds) {
  Tap(VK_F10);
  ASSERT_EQ(gFlightFlags.waypointPromptShowing, 1);
  int open = 0;
  // The cap of 400 ends the loop if the prompt never closes, and the count check then fails.
  while (gFlightFlags.waypointPromptShowing && open < 400) {
    Step();
    ++open;
  }
  // Five seconds at 30 steps a second make 150; the margin covers the steps Tap has already run.
  EXPECT_NEAR(open, 150, 2);

  // Counted before F10, so neither opening the prompt nor answering No may add a line.
  int lines = ConsoleLines();
  Tap(VK_F10);
  Tap('N');
  EXPECT_EQ(gFlightFlags.waypointPromptShowing, 0);
  EXPECT_EQ(ConsoleLines(), lines) << "No only closes";
  Tap(VK_F10);
  Tap('Y');
  EXPECT_EQ(gFlightFlags.waypointPromptShowing, 0);
  EXPECT_TRUE(ConsoleHas(gLanguage.Text(TXT_NextWaypoint)));
}

TEST_F(SimulationStep, KeypadZeroGivesTheTrimLineOnlyWithRealisticPhysics) {
  struct Case {
    int physics;
    bool line;
  } cases[] = {{0, false}, {1, true}};
  for (const Case& c : cases) {
    // The fixture started the flight with physics 0, so the mode is switched in mid-flight; the
    // console is emptied for each case so that the count starts from zero.
    gFlightFlags.physicsMode = c.physics;
    gMessageConsole.Reset();
    Tap(VK_NUMPAD0);
    EXPECT_EQ(ConsoleLines(), c.line ? 1 : 0) << "physics " << c.physics;
  }
}

TEST_F(SimulationStep, TabTogglesTheConsoleAndItsSetting) {
  // The setting may start either way, so the test compares with the old value instead of expecting
  // on or off.
  uint8_t before = gSimulationServices.config()->showConsole;
  Tap(VK_TAB);
  EXPECT_NE(gSimulationServices.config()->showConsole, before);
  EXPECT_EQ(gMessageConsole.shown, gSimulationServices.config()->showConsole);
}

TEST_F(SimulationStep, ADeadCampaignPilotLeavesThroughTheCrashSequence) {
  // The two flags stand in for a real crash, so the sequence starts at once on an intact
  // helicopter.
  gFlightFlags.campaignFlight = 1;
  gFlightFlags.deadPilotShowing = 1;
  Tap(VK_ESCAPE);
  EXPECT_EQ(gFlightFlags.leaveConfirmShowing, 0) << "Escape is blocked";
  int steps = 0;
  // Ten seconds are 300 steps. Tap has used two before the count starts, which the margin of 5
  // allows for.
  while (requested() != GameState::Debriefing && steps < 400) {
    Step();
    ++steps;
  }
  EXPECT_EQ(requested(), GameState::Debriefing);
  EXPECT_NEAR(steps, 300, 5) << "ten seconds";
  EXPECT_EQ(SimViewMode(), 8) << "the crash view orbits";
  EXPECT_EQ(gFlightFlags.deadPilotShowing, 0);
}

TEST_F(SimulationStep, SoundStaysMutedAfterTheBriefingUntilTheThirdFrame) {
  Tap(VK_F1);
  ASSERT_EQ(gFlightFlags.audioMutedForMenus, 1);
  for (int drawn : {0, 1, 2}) {
    // The fixture's Step draws nothing, so the count is set by hand. Counts 0 to 2 must keep the
    // mute and 3 must lift it.
    gRenderFrameCount.store(drawn);
    Step();
    EXPECT_EQ(gFlightFlags.audioMutedForMenus, 1) << drawn << " frames drawn";
  }
  gRenderFrameCount.store(3);
  Step();
  EXPECT_EQ(gFlightFlags.audioMutedForMenus, 0);
}

// The first three frames of a flight are cleared to black before the
// packet; later ones are not.
TEST_F(SimulationStep, RenderCallbackClearsOnlyTheFirstThreeFrames) {
  struct Case {
    int drawn;
    bool cleared;
  } cases[] = {{0, true}, {2, true}, {3, false}, {40, false}};
  // The painted grid includes the sampled pixel (80, 60), so a zero there can only come from
  // clearing in this pass. Counts 2 and 3 are the two sides of the limit.
  for (const Case& c : cases) {
    for (int y = 0; y < 480; y += 60)
      for (int x = 0; x < 640; x += 80) renderer_.surfaces.SetRgb(x, y, 0x123456);
    gRenderFrameCount.store(c.drawn);
    BeginRenderFrame();
    RenderCallback(0, 0, nullptr);
    EndRenderFrame();
    EXPECT_EQ(renderer_.surfaces.Rgb(80, 60) == 0, c.cleared) << c.drawn << " frames drawn";
  }
}

TEST_F(SimulationStep, ViewModesOutsideTheTablesAreIgnoredAndLogged) {
  // A valid mode is set first, so that a rejected one shows as no change. Modes run from 0 to 11,
  // which makes 12 the first one past the end.
  SimSetViewMode(3);
  for (int mode : {-1, 12, 1000}) {
    SimSetViewMode(mode);
    EXPECT_EQ(SimViewMode(), 3);
  }
  EXPECT_NE(ReadTestFile("dat/kvl2.log").find("view mode 12 ignored"), std::string::npos);
}

// Each view key switches to its mode, and every mode's eye stays finite
// with the helicopter pointing straight up or down (the outside views look
// at it from any side).
TEST_F(SimulationStep, ViewKeysAndEveryModeKeepTheEyeFinite) {
  // The digits do not follow the mode numbers: '2' gives 10 and '3' gives 1. Modes 2 and 11 have
  // no key here and are reached only by the loop below.
  struct Key {
    int key, mode;
  } keys[] = {{'1', 0}, {'3', 1}, {'7', 3}, {'5', 4}, {'6', 5},
              {'8', 6}, {'4', 7}, {'9', 8}, {'0', 9}, {'2', 10}};
  for (const Key& k : keys) {
    Tap(k.key);
    EXPECT_EQ(SimViewMode(), k.mode) << char(k.key);
  }
  // At a quarter turn up or down the nose has almost no horizontal part, so a view direction
  // worked out from it could divide by nearly zero.
  for (double pitch : {1.5707963, -1.5707963}) {
    for (int mode = 0; mode < 12; ++mode) {
      SimSetViewMode(mode);
      // Set again for each mode, because the steps run the flight model and can move the pitch
      // away from vertical.
      gFlightModel.pitch = pitch;
      Step();
      Step();
      SimEye eye = SimCameraEye();
      EXPECT_TRUE(Finite(eye.position) && std::isfinite(eye.angles.yaw) &&
                  std::isfinite(eye.angles.pitch))
          << "mode " << mode << " pitch " << pitch;
    }
  }
}

}  // namespace
