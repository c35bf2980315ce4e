#include "mission/sim/CrewStandIns.h"

#include "engine/sound/AudioMixer.h"

namespace {
double gMissionClock = 0.0;
double gSinceTouchdown = 1e9;
constexpr double kTouchdownRepeat = 5.0;
}  // namespace

namespace StandInMission {
void RebinCarriedObjects() {}
void Update(double dt) { gMissionClock += dt; }
void UpdateCarried(double) {}
void DrawTaskMarkers() {}
void ReportCondition(int) {}
void AdvanceStage(int) {}
void RequestTimeJump() {}
void CheckAreaEdge() {}
void ApplyTimeJump(double) {}
void AddTime(double seconds) { gMissionClock += seconds; }
double Clock() { return gMissionClock; }
void Start() { gMissionClock = 0.0; }
}  // namespace StandInMission

namespace StandInCrewVoice {
void Update() { gSinceTouchdown += 1.0 / 30.0; }

void SayTouchdown() {
  if (gSinceTouchdown < kTouchdownRepeat) return;
  gSinceTouchdown = 0.0;
  gAudioMixer.speech.Say(SpeechId::WeHaveTouchdown);
}

void SayMissionTerminated() {
  gAudioMixer.speech.SayNow(SpeechId::MissionTerminated);
  gAudioMixer.speech.SetEnabled(false);
}
}  // namespace StandInCrewVoice

namespace StandInProcedureErrors {
int LoadTexts() { return 1; }
void CheckFlight() {}
}  // namespace StandInProcedureErrors
