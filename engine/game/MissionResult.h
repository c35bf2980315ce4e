#pragma once
#include <cstdint>

// The record of a finished mission handed to the debriefing and the pilot's
// log. -1000 in outcomePoints, goalsPoints or timePoints: that part does not
// apply to this mission.
struct MissionResult {
  int32_t objectivesAchieved = 0;
  int32_t objectivesTotal = 0;
  float missionTime = 0.0f;  // s, step time plus time jumps
  float flightTime = 0.0f;   // s, step time only
  int32_t score = 0;
  int32_t pilotKilled = 0;
  int32_t outcome = 0;  // 0 failed, 1 completed, 2 not completed
  char outcomeText[100] = "";
  char goalsText[100] = "";
  char briefingText[2048] = "";
  char missionTypeText[100] = "";
  char title[100] = "";
  char timeOfDayText[100] = "";
  char weatherText[100] = "";
  char windText[100] = "";
  uint32_t damageBits = 0;
  char errorTexts[6][256] = {};
  int32_t errorCount = 0;
  char damageText[256] = "";
  char timeText[256] = "";
  int32_t outcomePoints = 0;
  int32_t goalsPoints = 0;
  int32_t timePoints = 0;
  int32_t damagePoints = 0;
  int32_t errorPoints = 0;
};

constexpr int32_t kPointsNotApplicable = -1000;

// The result of the mission just ended.
MissionResult BuildMissionResult();
