// Modules of the step that are not built yet. Each keeps its place in the
// step's order so the real one drops in without touching the step.
#include "heli/flight/FlightModel.h"

namespace FlightModel {

void UpdateGearRetraction() {}
void ApplyGearDrag() {}
void UpdateDeckLock() {}
void ApplyDeckLock() {}
void ApplyGearContact() {}

// The realistic mode's control mixing: for now only the rotor governor, so
// the engines follow the rotor speed.
void MixControls() { RunGovernor(); }

void ApplyMainRotor() {}
void ApplyTailRotor() {}
void ApplyRopeTension() {}

}  // namespace FlightModel
