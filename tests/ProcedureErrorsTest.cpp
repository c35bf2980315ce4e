/*
 * Checks how gProcedureErrors records procedure errors, adds up their penalties and holds their
 * texts. The fixture points the global input functions at a FlightState, so a test sets plain
 * fields and then calls CheckFlight or CheckLiftOff. Errors can also be reported directly by kind,
 * 0 to 17. A kind stays recorded until Reset, which is why loops over cases reset first.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/language/Language.h"
#include "engine/language/LanguageIds.h"
#include "tests/CrewSpeechRecorder.h"

namespace {
using S = SpeechId;

// With these defaults CheckFlight finds nothing, but CheckLiftOff records kind 12: a ground start,
// no ready signal and the clock at 10. Lift-off tests must set ready to keep that kind out.
struct FlightState {
  double ias = 0.0;
  double cable = 0.0;
  bool load = false;
  double door = 0.0;
  bool gearUp = true;
  int32_t start = 0;
  double clock = 10.0;
  int32_t type = 11;
  int32_t helpers = 0;
  bool ready = false;
};
// The input lambdas capture nothing and reach the current test's state through this pointer.
FlightState* gState = nullptr;

class ProcedureErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gState = &state;
    ProcedureInputs& in = gProcedureInputs;
    in.indicatedAirspeed = [] { return gState->ias; };
    in.cablePaidOut = [] { return gState->cable; };
    in.loadOnCable = [] { return gState->load; };
    in.doorOpening = [] { return gState->door; };
    in.gearUp = [] { return gState->gearUp; };
    in.startPosition = [] { return gState->start; };
    in.flightClock = [] { return gState->clock; };
    in.missionType = [] { return gState->type; };
    in.fieldHelpers = [] { return gState->helpers; };
    in.readyForTakeoffGiven = [] { return gState->ready; };
    gProcedureErrors.Reset();
  }
  void TearDown() override {
    gProcedureErrors.Reset();
    // The lambdas would now dereference null, so the inputs must not be read between here and the
    // destruction of crew, which puts the old ones back.
    gState = nullptr;
  }
  // Indexes the table unchecked, so kind must be 0 to 17.
  bool Recorded(int32_t kind) const { return gProcedureErrors.table[kind].reported != 0; }

  CrewHarness crew;  // restores the inputs afterwards
  FlightState state;
};

TEST_F(ProcedureErrorsTest, AKindIsRecordedAndSaidOnce) {
  gProcedureErrors.Report(3);
  gProcedureErrors.Report(3);
  EXPECT_EQ(gProcedureErrors.ReportedCount(), 1);
  // The repeated report costs nothing more: kind 3 takes one point, and kinds 16 and 5 below take
  // four together, making -5.
  EXPECT_EQ(gProcedureErrors.TotalPenalty(), -1);
  EXPECT_EQ(crew.rec.Count(S::DownwashOnVictim), 1);
  gProcedureErrors.Report(16);
  gProcedureErrors.Report(5);
  EXPECT_EQ(gProcedureErrors.ReportedCount(), 3);
  EXPECT_EQ(gProcedureErrors.TotalPenalty(), -5);
  EXPECT_EQ(gProcedureErrors.kinds[1], 16) << "in the order they happened";
}

TEST_F(ProcedureErrorsTest, KindsOutsideTheTableAreIgnored) {
  // The first number past the last kind, 17.
  gProcedureErrors.Report(18);
  gProcedureErrors.Report(-1);
  EXPECT_EQ(gProcedureErrors.ReportedCount(), 0);
  EXPECT_EQ(gProcedureErrors.TotalPenalty(), 0);
  // With nothing recorded even index 0 is out of range, and the answer is an empty string rather
  // than null.
  EXPECT_STREQ(gProcedureErrors.ReportedText(0), "");
  EXPECT_STREQ(gProcedureErrors.ReportedText(-1), "");
}

TEST_F(ProcedureErrorsTest, AllEighteenAddUpToMinusNineteen) {
  for (int k = 0; k < 18; ++k) gProcedureErrors.Report(k);
  EXPECT_EQ(gProcedureErrors.ReportedCount(), 18);
  // Not one point a kind: the penalties differ, so this guards the whole table of values.
  EXPECT_EQ(gProcedureErrors.TotalPenalty(), -19);
}

TEST_F(ProcedureErrorsTest, FlightChecksCompareAboveTheirLimits) {
  // The pairs sit on both sides of each limit: 40.0 passes and 40.1 does not, a cable at exactly
  // 1.5 is still in, and a door at 0.9 is not yet open. A speed of -80 counts by its size.
  struct Case {
    const char* what;
    double ias, cable;
    bool load;
    double door;
    bool gearUp;
    int32_t kind;  // -1: nothing
  };
  const Case cases[] = {
      {"cable out at 40.0", 40.0, 5.0, false, 0.0, true, -1},
      {"cable out at 40.1", 40.1, 5.0, false, 0.0, true, 8},
      {"cable at 1.5 m", 80.0, 1.5, false, 0.0, true, -1},
      {"load at 40.1", 40.1, 0.0, true, 0.0, true, 10},
      {"door 0.9 at 80", 80.0, 0.0, false, 0.9, true, -1},
      {"door open at 80", 80.0, 0.0, false, 1.0, true, 7},
      {"door open at 60", 60.0, 0.0, false, 1.0, true, -1},
      {"gear down at 135", 135.0, 0.0, false, 0.0, false, -1},
      {"gear down at 136", 136.0, 0.0, false, 0.0, false, 9},
      {"backwards at 80 with the door open", -80.0, 0.0, false, 1.0, true, 7},
  };
  for (const Case& c : cases) {
    gProcedureErrors.Reset();
    state = FlightState{};
    state.ias = c.ias;
    state.cable = c.cable;
    state.load = c.load;
    state.door = c.door;
    state.gearUp = c.gearUp;
    gProcedureErrors.CheckFlight();
    // The count also catches a second kind recorded by mistake alongside the expected one.
    EXPECT_EQ(gProcedureErrors.ReportedCount(), c.kind < 0 ? 0 : 1) << c.what;
    if (c.kind >= 0) EXPECT_TRUE(Recorded(c.kind)) << c.what;
  }
  EXPECT_TRUE(crew.rec.heard.empty()) << "the checks say nothing";
}

TEST_F(ProcedureErrorsTest, LiftOffBeforeTheReadySignalOnlyAfterAGroundStart) {
  struct Case {
    int32_t start;
    bool ready;
    double clock;
    bool recorded;
  };
  // A ground start is 0. With the clock at 3.0 nothing is recorded even without the signal, and
  // starts 1 and 2 are exempt.
  const Case cases[] = {{0, false, 10.0, true}, {0, true, 10.0, false}, {0, false, 3.0, false},
                        {1, false, 10.0, false}, {2, false, 10.0, false}};
  for (const Case& c : cases) {
    gProcedureErrors.Reset();
    state = FlightState{};
    state.start = c.start;
    state.ready = c.ready;
    state.clock = c.clock;
    gProcedureErrors.CheckLiftOff();
    EXPECT_EQ(Recorded(12), c.recorded) << "start " << c.start << " clock " << c.clock;
  }
}

TEST_F(ProcedureErrorsTest, LiftOffWithTheStretcherTeamOut) {
  for (int32_t type : {1, 2, 3, 4, 5, 11}) {
    gProcedureErrors.Reset();
    state = FlightState{};
    // Keeps kind 12 out of this test, leaving the helpers and the mission type to decide.
    state.ready = true;
    state.type = type;
    state.helpers = 1;
    gProcedureErrors.CheckLiftOff();
    EXPECT_EQ(Recorded(13), type <= 4) << "type " << type;
  }
}

TEST_F(ProcedureErrorsTest, TextsAreCopiedByIdAndCutToFit) {
  // The rows are global and overwritten below, so they are saved here and put back at the end for
  // other tests.
  LanguageTextRow saved[kLanguageTextRowCount];
  std::memcpy(saved, gLanguageTextRows, sizeof saved);
  for (LanguageTextRow& row : gLanguageTextRows) {
    if (row.id < 1 || row.id > 19) continue;
    std::string text = "error " + std::to_string(row.id) + " ";
    // Row 5 belongs to kind 4. Its 127 characters are what the cut to 102 is checked with; the
    // other made-up texts are short enough to stay whole.
    if (row.id == 5) text.append(127 - text.size(), 'x');  // the longest a text can be
    std::snprintf(row.text, sizeof row.text, "%s", text.c_str());
  }
  ASSERT_EQ(gProcedureErrors.LoadTexts(), 1);
  for (int k = 0; k < 18; ++k) {
    gProcedureErrors.Reset();
    gProcedureErrors.Report(k);
    // Kinds 0 to 16 use row kind + 1, but kind 17 has a row of its own.
    const int id = k == 17 ? TXT_RescueDiverDied : k + 1;
    const std::string expected = std::string(gLanguage.Text(id)).substr(0, 102);
    EXPECT_EQ(gProcedureErrors.ReportedText(0), expected) << "kind " << k;
  }
  EXPECT_EQ(std::strlen(gProcedureErrors.table[4].text), 102u);
  EXPECT_STRNE(gProcedureErrors.table[16].text, gLanguage.Text(TXT_PilotDeadCampaignTerminated))
      << "kind 16 is not the pilot-dead row";
  std::memcpy(gLanguageTextRows, saved, sizeof saved);
  // Loads again so that the error table also returns to the restored texts.
  gProcedureErrors.LoadTexts();
}
}  // namespace
