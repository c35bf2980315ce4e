#pragma once

// Thin stand-ins for the parts of the mission the flight calls that are not
// built yet (the running mission, the crew voice, the procedure errors).
// Each does what a free flight needs of it now and keeps the spec's call
// order in the step; the mission core replaces them one by one.

namespace StandInMission {
void RebinCarriedObjects();
void Update(double dt);
void UpdateCarried(double dt);
void DrawTaskMarkers();
void ReportCondition(int full);
void AdvanceStage(int by);
void RequestTimeJump();
void CheckAreaEdge();
// The area switch's time jump and transit time.
void ApplyTimeJump(double seconds);
void AddTime(double seconds);
// Elapsed mission seconds.
double Clock();
// A mission start: the clock back to 0.
void Start();
}  // namespace StandInMission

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
