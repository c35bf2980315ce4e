/*
 * Condenses the state a flight leaves behind into one MissionResult: texts, points by category and
 * a final score. The blocks build on each other: damage settles whether the pilot died, that
 * settles the outcome, and later blocks overwrite earlier texts and points for missions not
 * completed and for free flight. The score is therefore summed last. Besides returning the result,
 * a full success marks the mission as done in the configuration.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/game/ConfigBlock.h"
#include "engine/game/MissionResult.h"
#include "engine/language/Language.h"
#include "mission/core/MissionStart.h"
#include "mission/core/MissionState.h"
#include "mission/data/MissionDefinition.h"
#include "mission/sim/FlightFlags.h"

namespace {

// N is deduced from the target array, so a long text is cut to fit and stays terminated; a null
// text becomes an empty one.
template <size_t N>
void Copy(char (&out)[N], const char* text) {
  std::snprintf(out, N, "%s", text ? text : "");
}

const char* T(int id) { return gLanguage.Text(id); }

// HelicopterPart numbers of the gear units 0, 1, 2 and their result bits.
constexpr int32_t kGearParts[3] = {2, 4, 3};
// Paired by index with kGearParts: part 2 sets bit 4, part 4 sets bit 2 and part 3 sets bit 1.
constexpr uint32_t kGearBits[3] = {4, 2, 1};
constexpr int32_t kDestroyed = 3;

}  // namespace

MissionResult BuildMissionResult() {
  MissionResult r;
  const MissionCoreServices& services = gMissionCoreServices;
  const MissionDefinition* def = gMissionDefinition;
  MissionHelicopter* heli = gMission.helicopter;
  const FlightFlags& flags = gFlightFlags;

  r.objectivesTotal = flags.objectivesTotal;
  // Victims delivered dead are no longer left but earn nothing: 5 in total, 1 left and 1 dead
  // gives 3.
  r.objectivesAchieved =
      r.objectivesTotal - gMission.ObjectivesLeft() - gMission.DeliveredDeadCount();
  r.missionTime = static_cast<float>(gMission.missionTime);
  r.flightTime = static_cast<float>(gMission.flightClock);
  std::snprintf(r.goalsText, sizeof r.goalsText, "%d %s %d", r.objectivesAchieved, T(TXT_OutOf),
                r.objectivesTotal);
  Copy(r.briefingText, def && def->missionText[0] ? def->missionText : "no briefing");
  Copy(r.missionTypeText, def ? def->typeName : "");
  Copy(r.title, def ? def->title : "");
  Copy(r.timeOfDayText, gTimeOfDayText);
  Copy(r.weatherText, gWeatherText);
  Copy(r.windText, services.briefingWindText());

  const bool crashed = heli->WreckState() == kDestroyed;
  if (crashed) {
    Copy(r.damageText, T(TXT_TotalCrash));
    r.damagePoints = -10;
    // A crash costs the pilot's life just in a campaign, outside training and without immortality.
    r.pilotKilled = services.campaignRunning() && !services.pilotImmortal() &&
                    !services.trainingMission();
  } else {
    std::string text;
    if (heli->PartState(0) == kDestroyed) {
      // Bit 8 lies above the gear bits, so rotor and wheel damage share one mask.
      r.damageBits |= 8;
      text = T(TXT_Rotor);
      r.damagePoints -= 5;
    }
    int k = 0;
    for (int i = 0; i < 3; ++i)
      if (heli->PartState(kGearParts[i]) == kDestroyed) {
        r.damageBits |= kGearBits[i];
        ++k;
      }
    if (k > 0) {
      // One point per wheel: a destroyed rotor and two wheels give -5 - 2 = -7.
      r.damagePoints -= k;
      if (!text.empty()) text += ", ";
      text += T(k == 1 ? TXT_1Wheel : k == 2 ? TXT_2Wheels : TXT_3Wheels);
    }
    if (text.empty()) {
      text = T(TXT_NoDamages);
    } else if ((r.damageBits & 8) && k > 0) {
      // With both rotor and wheels in the text the separator was added above, so rfind finds it;
      // "A, B" becomes "A and B".
      size_t at = text.rfind(", ");
      text.replace(at, 2, std::string(" ") + T(TXT_And) + " ");
    }
    Copy(r.damageText, text.c_str());
  }

  if (r.pilotKilled) {
    Copy(r.outcomeText, T(TXT_MissionFailedPilotDead));
  } else {
    // The default; a completed mission with objectives but none achieved keeps this text.
    Copy(r.outcomeText, T(TXT_Failed));
    if (gMission.stage == kStageCompleted) {
      r.outcome = 1;
      if (r.objectivesAchieved == r.objectivesTotal) {
        r.outcomePoints = 5;
        Copy(r.outcomeText, T(TXT_Succesfull));
      } else if (r.objectivesAchieved >= 1) {
        Copy(r.outcomeText, T(TXT_PartlySuccesfull));
      }
    } else if (gMission.stage != kStageFailed) {
      r.outcome = 2;
      Copy(r.outcomeText, T(TXT_NotCompleted));
    }
  }

  int n = gProcedureErrors.ReportedCount();
  if (crashed) {
    Copy(r.errorTexts[0], T(TXT_TotalCrash));
    r.errorCount = 1;
  } else if (n == 0) {
    Copy(r.errorTexts[0], T(TXT_NoMistakesMade));
    r.errorCount = 1;
  } else {
    // Six texts at most are copied; the penalty comes from TotalPenalty and does not depend on
    // this cap.
    r.errorCount = n < 6 ? n : 6;
    for (int i = 0; i < r.errorCount; ++i) Copy(r.errorTexts[i], gProcedureErrors.ReportedText(i));
  }
  r.errorPoints = gProcedureErrors.TotalPenalty();

  double d = r.missionTime - gMission.EstimatedTime();
  if (d <= 0.0) {
    std::snprintf(r.timeText, sizeof r.timeText, "%.0f %s", d * -1.0 / 60.0,
                  T(TXT_MinutesBelowEstimated));
  } else {
    r.timePoints = -2;
    std::snprintf(r.timeText, sizeof r.timeText, "%.0f %s", d / 60.0,
                  T(TXT_MinutesAboveEstimated));
  }
  // Without a time limit the marker keeps the category out of the sum, and the reset below leaves
  // the marker alone.
  if (flags.timeLimit == 0) r.timePoints = kPointsNotApplicable;
  r.goalsPoints = 2 * r.objectivesAchieved;
  if (gMission.stage != kStageCompleted) {
    Copy(r.timeText, T(TXT_MissionNotCompleted));
    Copy(r.goalsText, T(TXT_MissionNotCompleted));
    r.goalsPoints = 0;
    if (r.timePoints != kPointsNotApplicable) r.timePoints = 0;
  }
  if (def && def->type == kMissionFreeFlight) {
    r.errorPoints = r.damagePoints = 0;
    r.timePoints = r.goalsPoints = r.outcomePoints = kPointsNotApplicable;
    Copy(r.goalsText, T(TXT_FreeFlightMission));
    Copy(r.timeText, T(TXT_FreeFlightMission));
    Copy(r.outcomeText, T(TXT_FreeFlightMission));
  }

  int s = r.damagePoints + r.errorPoints;
  for (int p : {r.timePoints, r.goalsPoints, r.outcomePoints})
    if (p != kPointsNotApplicable) s += p;
  if (s < 0) s = 0;
  // In whole percent and integers: a float realism of 0.8 is a hair above
  // it and would round 8.0 up to 9.
  long percent = std::lround(services.pilotRealism() * 100.0);
  // Adding 99 rounds up: 7 points at 80 percent give (560 + 99) / 100 = 6. This needs the clamp to
  // zero above.
  r.score = static_cast<int32_t>((s * percent + 99) / 100);

  if (r.outcomePoints > 0) {
    ConfigBlock* config = services.config();
    int index = flags.missionIndex;
    if (config && index >= 0 && index < kMissionCapacity) config->missionDone[index] = 1;
  }
  return r;
}
