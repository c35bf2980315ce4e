#pragma once
#include <cstdint>

#include "engine/math/MathLib.h"

// What the people need of the running mission until the mission core lands:
// the procedure-error report and the mission site. Each stands behind the
// name the mission core will give it.
namespace PeopleStandIn {
// ProcedureErrors::Report: the monitor records each kind once a mission.
// Replaceable, so a test can put a recording double in its place.
extern void (*ReportProcedureError)(int32_t kind);
// gMission's site: the centre the spectators on the ground roam around.
extern Vec3 gMissionSite;
}  // namespace PeopleStandIn
