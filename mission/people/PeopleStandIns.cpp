#include "mission/people/PeopleStandIns.h"

#include <cstdio>

#include "engine/core/Log.h"

namespace PeopleStandIn {
namespace {
// Once a kind, as the monitor will; it only logs until it is built.
void LogOnce(int32_t kind) {
  static bool reported[18] = {};
  if (kind < 0 || kind >= 18 || reported[kind]) return;
  reported[kind] = true;
  char line[48];
  std::snprintf(line, sizeof line, "procedure error %d", int(kind));
  Log(line);
}
}  // namespace

void (*ReportProcedureError)(int32_t kind) = LogOnce;
Vec3 gMissionSite = kZeroVector;
}  // namespace PeopleStandIn
