/*
 * Checks BuildMissionResult, which turns the state at a flight's end into points, texts and the
 * mission's done flag, and BuildBriefingText, which expands keywords in a definition's text. The
 * fixture sets up the globals they read: mission, flight flags, procedure errors and services.
 * Completed supplies a finished mission, which a test then alters before building the result.
 * Language texts are shared by the whole program, so they are saved before each test and put back
 * after it.
 */
#include <cstring>
#include <regex>
#include <string>

#include "engine/game/ConfigBlock.h"
#include "engine/game/MissionResult.h"
#include "mission/core/MissionStart.h"
#include "mission/data/MissionDefinition.h"
#include "mission/sim/FlightFlags.h"
#include "platform/Random.h"
#include "tests/MissionTestSupport.h"

namespace {

// Every language text reads as its key, so the results spell out what they
// are made of.
class MissionResults : public MissionFixture {
 protected:
  void SetUp() override {
    MissionFixture::SetUp();
    for (int i = 0; i < kLanguageTextRowCount; ++i) {
      std::memcpy(savedTexts[i], gLanguageTextRows[i].text, sizeof savedTexts[i]);
      std::snprintf(gLanguageTextRows[i].text, sizeof gLanguageTextRows[i].text, "%s",
                    gLanguageTextRows[i].key);
    }
    gProcedureErrors.LoadTexts();  // the error rows copy their texts
    savedFlags = gFlightFlags;
    gFlightFlags = FlightFlags{};
    gFlightFlags.timeLimit = 1;
    gFlightFlags.missionIndex = 3;
    definition = std::make_unique<MissionDefinition>();
    definition->type = kMissionLandAndPickup;
    gMissionDefinition = definition.get();
    gMission.type = kMissionLandAndPickup;
    gProcedureErrors.Reset();
    gMissionRealism = 1.0;
    // The services are lambdas without captures, so what they hand out lives in static members.
    // They read it when called, which lets a test change gMissionRealism later.
    gMissionCoreServices.pilotRealism = [] { return gMissionRealism; };
    gMissionCoreServices.config = [] { return &gResultConfig; };
    // gResultConfig is static and outlives a test, so flags set by an earlier one must be wiped.
    std::memset(gResultConfig.missionDone, 0, sizeof gResultConfig.missionDone);
  }
  void TearDown() override {
    for (int i = 0; i < kLanguageTextRowCount; ++i)
      std::memcpy(gLanguageTextRows[i].text, savedTexts[i], sizeof savedTexts[i]);
    gFlightFlags = savedFlags;
    gProcedureErrors.LoadTexts();
    gMissionDefinition = nullptr;
    gProcedureErrors.Reset();
    MissionFixture::TearDown();
  }
  // A mission of four goals flown to its end with g of them reached.
  void Completed(int goals) {
    gFlightFlags.objectivesTotal = 4;
    // Goals not reached are victims still at the field: Completed(4) adds none, Completed(1) adds
    // three.
    for (int i = goals; i < 4; ++i) gMission.AddVictim(NewVictim({}), kFieldPlace);
    gMission.stage = kStageCompleted;
    gMission.estimatedTime = 600;
    gMission.missionTime = 500;
  }

  static inline double gMissionRealism = 1.0;
  static inline ConfigBlock gResultConfig{};
  char savedTexts[kLanguageTextRowCount][128];
  FlightFlags savedFlags{};
  std::unique_ptr<MissionDefinition> definition;
};

TEST_F(MissionResults, AFullySuccessfulMissionScoresThirteenAndIsMarkedDone) {
  Completed(4);
  MissionResult r = BuildMissionResult();
  // The outcome gives 5 points and each of the 4 goals 2, which makes 13.
  EXPECT_EQ(r.score, 13);
  EXPECT_EQ(r.outcome, 1);
  EXPECT_STREQ(r.outcomeText, "Succesfull");
  EXPECT_STREQ(r.goalsText, "4 OutOf 4");
  EXPECT_STREQ(r.damageText, "NoDamages");
  EXPECT_EQ(r.errorCount, 1);
  EXPECT_STREQ(r.errorTexts[0], "NoMistakesMade");
  // 600 - 500 = 100 s is 1.67 minutes, shown rounded as 2.
  EXPECT_STREQ(r.timeText, "2 MinutesBelowEstimated");
  EXPECT_EQ(gResultConfig.missionDone[3], 1);
}

TEST_F(MissionResults, RealismScalesTheScoreRoundedUpInWholePercent) {
  struct Row {
    int goals, errors;
    double realism;
    int score;
  };
  // s = 2 goals + 5 - errors; a float 0.8 must not turn 8.0 into 9.
  for (const Row& r : {Row{1, 0, 0.5, 4}, Row{3, 1, double(0.8f), 8}, Row{3, 1, double(0.6f), 6},
                       Row{3, 0, 0.6, 7}, Row{3, 0, 1.0, 11}}) {
    gMission.Reset();
    gProcedureErrors.Reset();
    Completed(r.goals);
    for (int e = 0; e < r.errors; ++e) gProcedureErrors.Report(7 + e);
    gMissionRealism = r.realism;
    // Every goal of the mission reached.
    gFlightFlags.objectivesTotal = r.goals;
    // Completed filed victims for the goals missing up to four; dropping them leaves none open, so
    // a row with 1 goal has reached 1 of 1.
    gMission.places[kFieldPlace].victimCount = 0;
    EXPECT_EQ(BuildMissionResult().score, r.score) << r.goals << " at " << r.realism;
  }
}

TEST_F(MissionResults, AMortalCampaignPilotsCrashFailsWithOneErrorLine) {
  Completed(4);
  gMissionCoreServices.campaignRunning = [] { return int32_t{1}; };
  heli.wreckState = 3;
  heli.partStates[0] = 3;
  // A total wreck replaces the details: this mistake and the broken part 0 give way to one crash
  // line, -10 points and no damage bits.
  gProcedureErrors.Report(7);
  MissionResult r = BuildMissionResult();
  EXPECT_EQ(r.outcome, 0);
  EXPECT_EQ(r.pilotKilled, 1);
  EXPECT_STREQ(r.outcomeText, "MissionFailedPilotDead");
  EXPECT_EQ(r.errorCount, 1);
  EXPECT_STREQ(r.errorTexts[0], "TotalCrash");
  EXPECT_EQ(r.damagePoints, -10);
  EXPECT_EQ(r.damageBits, 0u);
  gMissionCoreServices.pilotImmortal = [] { return int32_t{1}; };
  EXPECT_EQ(BuildMissionResult().pilotKilled, 0);
}

TEST_F(MissionResults, DamageNamesTheRotorAndTheWheels) {
  Completed(4);
  heli.partStates[0] = 3;
  heli.partStates[2] = 3;  // gear unit 0
  heli.partStates[3] = 3;  // gear unit 2
  MissionResult r = BuildMissionResult();
  EXPECT_STREQ(r.damageText, "Rotor And 2Wheels");
  EXPECT_EQ(r.damagePoints, -7);
  // Bit 8 is the rotor and gear unit n has bit 1 << n, so units 0 and 2 give 1 and 4.
  EXPECT_EQ(r.damageBits, 8u | 4u | 1u);
  // State 3 is what counts as damage here: with 4 in its place the rotor drops out of the text.
  heli.partStates[0] = 4;
  EXPECT_STREQ(BuildMissionResult().damageText, "2Wheels");
}

TEST_F(MissionResults, ErrorListsTimeLimitsAndUnfinishedMissions) {
  Completed(4);
  // Eight mistakes are reported but the list stops at six lines, while the penalty still comes to
  // -8.
  for (int k = 7; k < 15; ++k) gProcedureErrors.Report(k);
  gFlightFlags.timeLimit = 0;
  gMission.missionTime = 900;
  MissionResult r = BuildMissionResult();
  EXPECT_EQ(r.errorCount, 6);
  EXPECT_STREQ(r.errorTexts[5], gLanguage.Text(13));
  EXPECT_EQ(r.errorPoints, -8);
  // Without a time limit the points do not apply, yet the text still compares the times: 900 - 600
  // = 300 s, 5 minutes above.
  EXPECT_EQ(r.timePoints, kPointsNotApplicable);
  EXPECT_STREQ(r.timeText, "5 MinutesAboveEstimated");

  gMission.stage = kStageAtSite;
  gFlightFlags.timeLimit = 1;
  r = BuildMissionResult();
  EXPECT_EQ(r.outcome, 2);
  EXPECT_STREQ(r.outcomeText, "NotCompleted");
  EXPECT_STREQ(r.goalsText, "MissionNotCompleted");
  EXPECT_STREQ(r.timeText, "MissionNotCompleted");
  EXPECT_EQ(r.goalsPoints, 0);
  EXPECT_EQ(r.timePoints, 0);
  // The eight mistakes still stand, but an unfinished mission scores 0, not less.
  EXPECT_EQ(r.score, 0);
}

TEST_F(MissionResults, MissionIndicesOutsideTheDoneFlagsAreIgnored) {
  Completed(4);
  // Both indices must be turned away before the flag is written, or the write would land outside
  // missionDone.
  gFlightFlags.missionIndex = 200;
  BuildMissionResult();
  gFlightFlags.missionIndex = -1;
  BuildMissionResult();
  for (int i = 0; i < kMissionCapacity; ++i) EXPECT_EQ(gResultConfig.missionDone[i], 0);
}

TEST_F(MissionResults, AFreeFlightHasNoGoalsTimeOrOutcomePoints) {
  Completed(4);
  // Only the definition's type changes, so the free flight is recognised by it although
  // gMission.type still says land and pickup. The reported mistake then costs nothing.
  definition->type = kMissionFreeFlight;
  gProcedureErrors.Report(7);
  MissionResult r = BuildMissionResult();
  EXPECT_EQ(r.goalsPoints, kPointsNotApplicable);
  EXPECT_EQ(r.outcomePoints, kPointsNotApplicable);
  EXPECT_EQ(r.errorPoints, 0);
  EXPECT_STREQ(r.outcomeText, "FreeFlightMission");
  EXPECT_EQ(r.score, 0);
}

class BriefingTexts : public MissionResults {
 protected:
  // The text is expanded in place, so it is copied into the definition first. briefingBuilt is
  // left alone: a test sets it to 1 to keep the estimate line out of the comparison.
  std::string Build(const char* text, int hour) {
    std::snprintf(definition->missionText, sizeof definition->missionText, "%s", text);
    BuildBriefingText(definition.get(), hour);
    return definition->missionText;
  }
};

TEST_F(BriefingTexts, EveryKeywordIsExpandedWhereverItStands) {
  Victim* v = NewVictim({});
  std::snprintf(v->health.text, sizeof v->health.text, "Broken leg");
  v->health.litter = 1;
  gMission.AddVictim(v, kFieldPlace);
  gMission.AddVictim(NewVictim({}), kFieldPlace);
  // The numbers show the rounding: 12.4 gives 12 kts., 12600 in legTimes[7] gives 13 km and 1500 s
  // gives 25 minutes. A direction of 100 degrees reads as East.
  gMissionWind = {12.4, 5.0, 100.0};
  gMission.legTimes[7] = 12600;
  gMission.estimatedTime = 1500;
  struct Row {
    const char* text;
    const char* expected;
  };
  for (const Row& r : {Row{"%NVICTIMS and %NVICTIMS", "2 and 2"}, Row{"%INJURY", "Broken leg"},
                       Row{"%WINDDIR", "East"}, Row{"%WINDSTRENGTH", "12 kts."},
                       Row{"%DISTANCE", "13 km"}, Row{"%MISSIONTIME", "25 Minutes"},
                       Row{"%HOISTDEVICE", "Litter"}}) {
    definition->briefingBuilt = 1;
    EXPECT_EQ(Build(r.text, 12), r.expected);
  }
  gMission.Reset();
  definition->briefingBuilt = 1;
  EXPECT_EQ(Build("%INJURY %HOISTDEVICE", 12), "NoInjury RescueBasket");
}

TEST_F(BriefingTexts, TheClockShowsTwoDigitsAndWrapsPastMidnight) {
  unsigned seed = 0;
  // The minute is drawn at random, so a seed whose first draw gives 5 is looked up here and set
  // again before each build.
  for (;; ++seed) {
    SRand(seed);
    if (Rand() % 60 == 5) break;
  }
  definition->briefingBuilt = 1;
  SRand(seed);
  EXPECT_EQ(Build("at %TIME.", 7), "at 07:05.");
  SRand(seed);
  EXPECT_EQ(Build("%TIME", 25), "01:05");
}

TEST_F(BriefingTexts, TheEstimateIsAppendedOnceAndNeverToAFreeFlight) {
  gMission.estimatedTime = 1500;
  EXPECT_EQ(Build("Go.", 12), "Go.|EstimatedMissionTime: 25 Minutes.");
  BuildBriefingText(definition.get(), 12);
  EXPECT_STREQ(definition->missionText, "Go.|EstimatedMissionTime: 25 Minutes.");
  // Clearing the flag leaves the type as the only thing that keeps the estimate out.
  definition->briefingBuilt = 0;
  definition->type = kMissionFreeFlight;
  EXPECT_EQ(Build("Fly.", 12), "Fly.");
}

}  // namespace
