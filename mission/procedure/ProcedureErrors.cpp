/*
 * Turns flight readings into recorded procedure errors. CheckLiftOff and CheckFlight read the
 * present state through the function pointers in gProcedureInputs, compare it with fixed limits
 * and hand a kind to Record, which alone appends to the list and adds the penalty. Report takes
 * the same path for kinds found elsewhere and may add a spoken line. Reset clears the marks and
 * sums but keeps texts and penalties, so LoadTexts need not run again for a new mission.
 */
#include "mission/procedure/ProcedureErrors.h"

#include <cmath>
#include <cstring>

#include "engine/language/Language.h"
#include "engine/language/LanguageIds.h"
#include "mission/core/MissionState.h"
#include "mission/crew/CrewSpeech.h"
#include "mission/crew/CrewVoice.h"
#include "mission/sim/FlightFlags.h"

ProcedureErrors gProcedureErrors;
double (*gProcedureCableLength)() = [] { return 0.0; };

namespace {
// Indexed by kind: kinds 5 and 16 cost 2 points, kind 17 is recorded at no cost.
const int32_t kPenalty[kProcedureErrorKinds] = {-1, -1, -1, -1, -1, -2, -1, -1, -1,
                                                -1, -1, -1, -1, -1, -1, -1, -2, 0};
}  // namespace

ProcedureInputs DefaultProcedureInputs() {
  ProcedureInputs in{};
  in.indicatedAirspeed = [] {
    return gMission.helicopter ? std::fabs(gMission.helicopter->IndicatedAirspeedKnots()) : 0.0;
  };
  // Calls through the pointer at each reading; copying the pointer here would keep the zero
  // default after the hoist binds its own.
  in.cablePaidOut = [] { return gProcedureCableLength(); };
  in.loadOnCable = [] { return gMission.hoistCable && gMission.hoistCable->Load() != nullptr; };
  in.doorOpening = [] { return gMission.helicopter ? gMission.helicopter->DoorOpening() : 0.0; };
  // Without a helicopter the gear counts as up, so no gear error arises.
  in.gearUp = [] { return !gMission.helicopter || gMission.helicopter->GearUp(); };
  in.startPosition = [] { return gFlightFlags.startPosition; };
  in.flightClock = [] { return gMission.flightClock; };
  in.missionType = [] { return gMission.type; };
  in.fieldHelpers = [] { return int32_t(gMission.FieldHelperCount()); };
  in.readyForTakeoffGiven = [] { return CrewVoice::ReadyForTakeoffGiven(); };
  return in;
}
ProcedureInputs gProcedureInputs = DefaultProcedureInputs();

ProcedureErrors::ProcedureErrors() {
  for (int k = 0; k < kCapacity; ++k) table[k] = {k, 0, {}, kPenalty[k]};
}

void ProcedureErrors::Reset() {
  for (ProcedureError& row : table) row.reported = 0;
  count = 0;
  total = 0;
}

int ProcedureErrors::LoadTexts() {
  // By id, not by row: the pilot-dead row lies between kinds 16 and 17.
  for (int k = 0; k < kCapacity; ++k) {
    // Kind 0 takes text 1 and kind 16 text 17; only kind 17 is looked up by name.
    const int id = k == kErrorRescueDiverDied ? TXT_RescueDiverDied : k + 1;
    const char* text = gLanguage.Text(id);
    // Language texts run to 127 characters; the row holds 102.
    std::strncpy(table[k].text, text ? text : "", kProcedureErrorTextBytes - 1);
    // strncpy writes no terminator when the text fills the row.
    table[k].text[kProcedureErrorTextBytes - 1] = 0;
  }
  return 1;
}

bool ProcedureErrors::Record(int32_t kind) {
  // The range test must precede the table access. The mark also bounds count: with each kind
  // appended once, kinds cannot overflow.
  if (kind < 0 || kind >= kCapacity || table[kind].reported) return false;
  table[kind].reported = 1;
  kinds[count++] = kind;
  total += table[kind].penalty;
  return true;
}

void ProcedureErrors::Report(int32_t kind) {
  // Record is false for a repeat, so the crew speaks only at the first downwash harm.
  if (Record(kind) && kind == kErrorSurvivorDamagedByDownwash)
    gCrewSpeech.say(SpeechId::DownwashOnVictim);
}

const char* ProcedureErrors::ReportedText(int n) const {
  if (n < 0 || n >= count) return "";
  return table[kinds[n]].text;
}

void ProcedureErrors::CheckLiftOff() {
  const ProcedureInputs& in = gProcedureInputs;
  if (in.startPosition() == 0 && !in.readyForTakeoffGiven() && in.flightClock() > 3.0)
    Record(kErrorLiftedOffBeforeReady);
  const int32_t type = in.missionType();
  if (type >= 1 && type <= 4 && in.fieldHelpers() > 0) Record(kErrorLiftedOffWithStretcherOut);
}

void ProcedureErrors::CheckFlight() {
  const ProcedureInputs& in = gProcedureInputs;
  const double ias = std::fabs(in.indicatedAirspeed());
  // At 50 knots with 2 m of cable out, kind 8 is recorded on the first step and refused on later
  // ones.
  if (ias > 40.0 && in.cablePaidOut() > 1.5) Record(kErrorCableOutOver40);
  if (ias > 40.0 && in.loadOnCable()) Record(kErrorLoadOnHoistOver40);
  // Only a door that is fully open counts: cut to a whole number.
  if (ias > 60.0 && std::trunc(in.doorOpening()) > 0.05) Record(kErrorDoorOpenOver60);
  if (ias > 135.0 && !in.gearUp()) Record(kErrorGearDownOver135);
}
