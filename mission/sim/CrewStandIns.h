#pragma once

// Thin stand-ins for what the flight calls of the crew voice and the
// procedure-error monitor until they are built; each keeps its place in the
// step's order.

namespace StandInCrewVoice {
void Update();
// "We have touchdown", at most once every 5 s.
void SayTouchdown();
// Said at once; then nothing more is queued until the next mission start.
void SayMissionTerminated();
}  // namespace StandInCrewVoice

namespace StandInProcedureErrors {
int LoadTexts();
void CheckFlight();
}  // namespace StandInProcedureErrors
