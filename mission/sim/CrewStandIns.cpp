/*
 * Speaks the touchdown and mission-end lines, timing repeats by calls of Update: each adds a
 * thirtieth of a second, so 150 calls make up the 5 s.
 */
#include "mission/sim/CrewStandIns.h"

#include "engine/sound/AudioMixer.h"

namespace {
// Starts far above the limit, so the first touchdown is spoken.
double gSinceTouchdown = 1e9;
constexpr double kTouchdownRepeat = 5.0;
}  // namespace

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
