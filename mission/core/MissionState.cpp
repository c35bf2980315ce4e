/*
 * Keeps the record of the running mission: who and what is in the cabin or in the field, the list
 * of tasks, and the counts and distances worked out from them. Reset clears it for a new mission,
 * and the add and remove methods then keep the two places up to date. On each step UpdateCarried
 * pins the cabin's contents to the helicopter, reports their mass, lets health run on and drives
 * the call-outs. The places hold plain pointers, while the tasks are owned and deleted here.
 */
#include "mission/core/MissionState.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/frame/Recorders.h"
#include "engine/mesh/Mesh.h"
#include "engine/texture/Texture.h"
#include "heli/cockpit/Cockpit.h"
#include "mission/core/CrewStandIns.h"
#include "mission/core/RescueTask.h"
#include "mission/people/Bystanders.h"
#include "mission/data/MissionDefinition.h"
#include "platform/Random.h"
#include "world/areas/Area.h"
#include "world/collision/CollisionSystem.h"
#include "world/objects/ObjectGrid.h"
#include "world/terrain/Landscape.h"

Mission gMission;

// A one-shot flag: Reset raises it, and UpdateCarried clears it once the call-outs are armed.
int32_t gStageChanged = 0;
int32_t gStageAnnouncePending = 0;
double gConditionReportTimer = 60.0;
int32_t gTimeJumpPending = 0;
Vec3 gPointerTargetInArea = kZeroVector;
double gEdgeDistance = 0.0;
int32_t gNearEdge = 0;
Vec3 gUnloadSpots[5] = {};
double& gHsvdPointerOuter = gHsvdPointer.outerRadius;
double& gHsvdPointerInner = gHsvdPointer.innerRadius;
int32_t& gHsvdShowDistance = gHsvdPointer.on;

namespace {

double DistanceSquared(const Vec3& a, const Vec3& b) {
  double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// Guards the add, remove and search methods below, since place is used directly as an index into
// places.
bool ValidPlace(int place) { return place == kHeliPlace || place == kFieldPlace; }

// The nearest of n entries by position; the earliest of equals wins.
template <typename Get, typename Accept>
int NearestIndex(int n, const Vec3& p, double radius, Get get, Accept accept) {
  int best = -1;
  double bestD = 0.0;
  for (int i = 0; i < n; ++i) {
    if (!accept(i)) continue;
    double d = DistanceSquared(get(i)->position, p);
    if (best < 0 || d < bestD) {
      best = i;
      bestD = d;
    }
  }
  // The radius is checked once, on the winner: if the nearest is too far, so are the rest. A
  // radius of 0 or less means no limit. With a radius of 10, a squared distance of 100 still
  // counts and 121 gives -1.
  if (best >= 0 && radius > 0.0 && bestD > radius * radius) return -1;
  return best;
}

// Fills the gap with the last entry, so the order of the list is not kept: removing index 1 of
// four puts entry 3 there and leaves a count of 3. The index must lie below the count.
template <typename T>
void RemoveSwapLast(T* list, int32_t* count, int index) {
  list[index] = list[*count - 1];
  --*count;
}

}  // namespace

Mission::Mission() {
  crewSeat = {-0.31, 1.46, 0.87};
  crewEdgeSeat = {0.7, 1.46, 1.63};
  const double ys[3] = {0.43, 0.83, 0.68};
  for (int k = 0; k < 3; ++k) {
    stowLines[k][0] = {0.0, ys[k], -1.58};
    stowLines[k][1] = {0.7, ys[k], 1.63};
  }
  helicopter = &standInHelicopter_;
  hoistCable = &standInCable_;
  Reset();
}

Mission::~Mission() { Reset(); }

// Frees the tasks but not the people and objects the places pointed to. The helicopter, the cable,
// the areas and the route points are kept.
void Mission::Reset() {
  pointerInnerRadius = 200.0;
  pointerOuterRadius = 400.0;
  gHsvdShowDistance = 1;
  deadOnDelivery = 0;
  type = 0;
  stage = 0;
  stageTime = 0.0;
  freeFlightAirborneTime = 0.0;
  while (tasks) {
    // Read before the delete, as the node's memory is gone afterwards.
    RescueTask* next = tasks->next;
    delete tasks;
    tasks = next;
  }
  // Zero counts are enough: readers stop at the count, so old pointers left in the arrays are not
  // used.
  for (MissionPlace& p : places) p.helperCount = p.victimCount = p.cargoCount = 0;
  gStageChanged = 1;
  gConditionReportTimer = 60.0;
  missionTime = 0.0;
  flightClock = 0.0;
  unloadCounter = 0;
  // The flight clock restarts, so an old warning stamp would silence the
  // edge warnings of the next mission.
  lastEdgeWarning = -1.0;
}

// A new entry starts with both report flags at 0. An unknown place or a full list leaves the
// mission unchanged, and there is no check for duplicates.
void Mission::AddVictim(Person* person, int place) {
  if (!ValidPlace(place)) return;
  MissionPlace& p = places[place];
  if (p.victimCount >= kPlaceCapacity) return;
  p.victims[p.victimCount++] = {0, 0, person};
}

void Mission::RemoveVictim(Person* person, int place) {
  if (!ValidPlace(place)) return;
  MissionPlace& p = places[place];
  for (int i = 0; i < p.victimCount; ++i)
    if (p.victims[i].person == person) return RemoveSwapLast(p.victims, &p.victimCount, i);
}

void Mission::AddCargo(WorldObject* object, int place) {
  if (!ValidPlace(place)) return;
  MissionPlace& p = places[place];
  if (p.cargoCount < kPlaceCapacity) p.cargo[p.cargoCount++] = object;
}

void Mission::RemoveCargo(WorldObject* object, int place) {
  if (!ValidPlace(place)) return;
  MissionPlace& p = places[place];
  for (int i = 0; i < p.cargoCount; ++i)
    if (p.cargo[i] == object) return RemoveSwapLast(p.cargo, &p.cargoCount, i);
}

void Mission::AddHelper(Person* person, int place) {
  if (!ValidPlace(place)) return;
  MissionPlace& p = places[place];
  if (p.helperCount < kPlaceCapacity) p.helpers[p.helperCount++] = person;
}

// Unlike the other two remove methods, this one logs when the place is unknown or the person is
// not listed there.
void Mission::RemoveHelper(Person* person, int place) {
  if (!ValidPlace(place)) {
    Log("skod");
    return;
  }
  MissionPlace& p = places[place];
  for (int i = 0; i < p.helperCount; ++i)
    if (p.helpers[i] == person) return RemoveSwapLast(p.helpers, &p.helperCount, i);
  Log("skod2");
}

Person* Mission::NearestVictim(const Vec3& pt, double radius, int place) const {
  if (!ValidPlace(place)) return nullptr;
  const MissionPlace& p = places[place];
  int i = NearestIndex(
      p.victimCount, pt, radius, [&](int k) { return p.victims[k].person; },
      [](int) { return true; });
  return i < 0 ? nullptr : p.victims[i].person;
}

WorldObject* Mission::NearestCargo(const Vec3& pt, double radius, int place) const {
  if (!ValidPlace(place)) return nullptr;
  const MissionPlace& p = places[place];
  int i = NearestIndex(
      p.cargoCount, pt, radius, [&](int k) { return p.cargo[k]; }, [](int) { return true; });
  return i < 0 ? nullptr : p.cargo[i];
}

Person* Mission::NearestWaitingVictim(const Vec3& pt, double radius, int helperType,
                                             int place) const {
  if (!ValidPlace(place)) return nullptr;
  const MissionPlace& p = places[place];
  int i = NearestIndex(
      p.victimCount, pt, radius, [&](int k) { return p.victims[k].person; },
      [&](int k) {
        // The list holds plain Person pointers, so the cast passes over those that are not a
        // Victim instead of reading fields they lack.
        const Victim* v = dynamic_cast<const Victim*>(p.victims[k].person);
        return v && v->taken == 0 && v->helperNeeded == helperType;
      });
  return i < 0 ? nullptr : p.victims[i].person;
}

Person* Mission::NearestHelperOfType(const Vec3& pt, double radius, int helperType,
                                            int place) const {
  if (!ValidPlace(place)) return nullptr;
  const MissionPlace& p = places[place];
  int i = NearestIndex(
      p.helperCount, pt, radius, [&](int k) { return p.helpers[k]; },
      [&](int k) {
        const CrewPerson* c = dynamic_cast<const CrewPerson*>(p.helpers[k]);
        return c && c->helperType == helperType;
      });
  return i < 0 ? nullptr : p.helpers[i];
}

// The mission takes ownership: Reset deletes the task, so it must come from new and be listed only
// once. New tasks go to the front, so walks over the list meet the latest first.
void Mission::AddTask(RescueTask* task) {
  if (!task) return;
  task->next = tasks;
  tasks = task;
}

Vec3 Mission::HeliPoint(const Vec3& local) const {
  Vec3 out;
  TransformPoint(&helicopter->Body().world, &local, &out);
  return out;
}

Vec3 Mission::GetCabinSpot(int line, double t) const {
  if (line < 0) line = 0;
  if (line > 2) line = 2;
  t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
  Vec3 a = HeliPoint(stowLines[line][0]), b = HeliPoint(stowLines[line][1]);
  return {a.x * (1 - t) + b.x * t, a.y * (1 - t) + b.y * t, a.z * (1 - t) + b.z * t};
}

namespace {
constexpr Vec3 kPayloadPoint = {0.0, 0.9498, -0.0825};
constexpr double kCarriedMass = 80.0;
}  // namespace

void Mission::UpdateCarried(double dt) {
  const WorldObject& h = helicopter->Body();
  const Vec3& p = h.position;
  // A shared point 1.41 along the helicopter's y axis and 0.5 along its z axis, from which cargo
  // and victims are placed.
  const Vec3 f = {p.x + 1.41 * h.axisY.x + 0.5 * h.axisZ.x, p.y + 1.41 * h.axisY.y + 0.5 * h.axisZ.y,
                  p.z + 1.41 * h.axisY.z + 0.5 * h.axisZ.z};
  MissionPlace& cabin = places[kHeliPlace];
  // The slot number runs on through all three loops, so no load overwrites another: two pieces of
  // cargo, one victim and one helper take 2, 3, 4 and 5.
  int slot = 2;
  for (int i = 0; i < cabin.cargoCount; ++i) {
    WorldObject* o = cabin.cargo[i];
    // Cargo is lowered by the top of its box, so that its upper side lies at the shared point.
    // Without mesh nodes its origin goes there instead.
    double yMax = o->mesh && !o->mesh->nodes.empty() ? o->mesh->nodes[0].boxMax[1] : 0.0;
    o->angles = h.angles;
    o->SetPosition({f.x - yMax * h.axisY.x, f.y - yMax * h.axisY.y, f.z - yMax * h.axisY.z});
    o->UpdateMatrix();
    helicopter->SetPayload(slot++, kPayloadPoint, kCarriedMass);
  }
  for (int i = 0; i < cabin.victimCount; ++i) {
    Person* v = cabin.victims[i].person;
    v->SetState(InHeli);
    v->angles = h.angles;
    v->SetPosition(f);
    v->UpdateMatrix();
    helicopter->SetPayload(slot++, kPayloadPoint, kCarriedMass);
  }
  for (int i = 0; i < cabin.helperCount; ++i) {
    Person* c = cabin.helpers[i];
    // Tested afresh on each step, so a helper changes between seat and edge as soon as the answer
    // does.
    bool edge = (type == kMissionRescueSwimmer || type == kMissionDirectHoisting) &&
                CrewVoice::SwimmerDeployAllowed();
    c->SetState(edge ? SittingOnEdge : InHeli);
    const Vec3& seat = edge ? crewEdgeSeat : crewSeat;
    // The helicopter's orientation, then the extra turn about y.
    Transform r;
    OrientationFromAngles(&h.angles, &r);
    if (edge) RotateY(-1.5707963267948966, &r);
    c->SetPosition(HeliPoint(seat));
    // Only the 3x3 rotation is copied. The seat's world position then fills the fourth column, so
    // the matrix is whole before SetFromMatrix is called.
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) c->world.m[row][col] = r.m[row][col];
    c->world.m[0][3] = c->position.x;
    c->world.m[1][3] = c->position.y;
    c->world.m[2][3] = c->position.z;
    c->SetFromMatrix();
    c->UpdateMatrix();
    helicopter->SetPayload(slot++, seat, kCarriedMass);
  }
  // After a failure the cabin's contents are still placed, but health and call-outs stand still.
  if (stage == kStageFailed) return;
  // Health runs on in both places, so victims still in the field are ticked too.
  for (MissionPlace& place : places)
    for (int i = 0; i < place.victimCount; ++i) place.victims[i].person->health.Tick(dt);
  double d = DistanceToSite();
  // Arming comes before the update below, so a new stage starts its call-outs from the distance
  // measured now.
  if (gStageChanged) {
    callouts.Arm(d);
    gStageChanged = 0;
  }
  if (stage != kStageCompleted && stage != kStageFailed) callouts.Update(d);
}

void Mission::RebinCarriedObjects() {
  if (!gObjectGrid) return;
  MissionPlace& cabin = places[kHeliPlace];
  // Refiled where they are, but out of the body lists: the helicopter's own
  // gear and hull would otherwise stand on what it carries. A body comes
  // back when the grid refiles its object after it has left the cabin.
  auto refile = [](WorldObject* o) {
    gObjectGrid->Add(o, o->gridKind);
    if (o->body) o->body->Unlink();
  };
  for (int i = 0; i < cabin.cargoCount; ++i) refile(cabin.cargo[i]);
  for (int i = 0; i < cabin.victimCount; ++i) refile(cabin.victims[i].person);
  for (int i = 0; i < cabin.helperCount; ++i) refile(cabin.helpers[i]);
}

void Mission::DeleteCarriedObjects() {
  MissionPlace& cabin = places[kHeliPlace];
  auto drop = [this](WorldObject* o) {
    // The tasks run on in stage 6: none may keep a pointer to the object.
    for (RescueTask* t = tasks; t; t = t->next) t->Forget(o);
    // The hook is emptied before the delete as well, but only if it holds this very object;
    // another load stays on.
    if (hoistCable && hoistCable->Load() == o) hoistCable->AttachLoad(nullptr, 0, 0, 0.0);
    DeleteWorldObject(o);
  };
  for (int i = 0; i < cabin.cargoCount; ++i) drop(cabin.cargo[i]);
  for (int i = 0; i < cabin.victimCount; ++i) drop(cabin.victims[i].person);
  for (int i = 0; i < cabin.helperCount; ++i) drop(cabin.helpers[i]);
  // Cleared last, since the loops above need the counts; from here on the deleted pointers left in
  // the arrays are out of reach.
  cabin.cargoCount = cabin.victimCount = cabin.helperCount = 0;
}

void Mission::DrawTaskMarkers() {
  for (RescueTask* t = tasks; t; t = t->next) t->DrawMarker();
}

// Counts what is listed now, not a stored total: a removed victim or an inspection that has become
// kDone no longer adds to it.
int Mission::TotalObjectives() const {
  int n = 0;
  for (const MissionPlace& p : places) n += p.victimCount + p.cargoCount;
  for (const RescueTask* t = tasks; t; t = t->next)
    if (t->kind == RescueTask::kInspect) ++n;
  return n;
}

// In the types that count the field, picking something up already lowers the number; in types 2
// and 4 it has to leave the cabin. Type 9 with two victims aboard and one open inspection gives 3.
int Mission::ObjectivesLeft() const {
  int inspections = 0;
  for (const RescueTask* t = tasks; t; t = t->next)
    if (t->kind == RescueTask::kInspect) ++inspections;
  const MissionPlace& field = places[kFieldPlace];
  const MissionPlace& cabin = places[kHeliPlace];
  switch (type) {
    case 1: case 3: case 5: case 8: case 11:
      return field.victimCount + field.cargoCount;
    case 2: case 4:
      return cabin.victimCount + cabin.cargoCount;
    case 7:
      return inspections;
    case 9:
      return cabin.victimCount + cabin.cargoCount + inspections;
    default:
      return 0;
  }
}

int Mission::ActiveAreaNumber() { return gCurrentAreaNumber; }

double Mission::DistanceToNearestVictim() const {
  // Mission objects stand in the site's area; elsewhere their coordinates
  // mean another place.
  if (!InActiveArea(siteArea)) return -1.0;
  const Vec3& h = helicopter->Body().position;
  const MissionPlace& field = places[kFieldPlace];
  // Marks that nothing has been found yet, and becomes the answer for an empty field. Victims and
  // cargo compete in one search.
  double best = -1.0;
  for (int i = 0; i < field.victimCount; ++i) {
    double d = DistanceSquared(field.victims[i].person->position, h);
    if (best < 0 || d < best) best = d;
  }
  for (int i = 0; i < field.cargoCount; ++i) {
    double d = DistanceSquared(field.cargo[i]->position, h);
    if (best < 0 || d < best) best = d;
  }
  return best < 0 ? -1.0 : std::sqrt(best);
}

// Measures to the delivery object's own position, not to the delivery point on it. Returns -1 if
// no task has such an object or the site's area is not active.
double Mission::DistanceToNearestTask() const {
  if (!InActiveArea(siteArea)) return -1.0;
  const Vec3& h = helicopter->Body().position;
  double best = -1.0;
  for (const RescueTask* t = tasks; t; t = t->next) {
    if (t->kind == 0 || !t->deliveryObject) continue;
    double d = DistanceSquared(t->deliveryObject->position, h);
    if (best < 0 || d < best) best = d;
  }
  return best < 0 ? -1.0 : std::sqrt(best);
}

// Measures to pointerTarget, not to site. It makes no area check, so the result means something
// only when both positions are in the same area's frame.
double Mission::DistanceToSite() const {
  return std::sqrt(DistanceSquared(helicopter->Body().position, pointerTarget));
}

// Looks in both places, so a litter case already aboard still counts, and a single one is enough
// for device 4.
int Mission::HoistDeviceNeeded() const {
  for (const MissionPlace& p : places)
    for (int i = 0; i < p.victimCount; ++i)
      if (p.victims[i].person->health.litter) return 4;
  return 1;
}

// Gives nullptr for an empty field and the first victim if none is dying. The pointer leads into
// the person's own record, so it lasts only as long as that person.
HealthRecord* Mission::MostUrgentVictim() {
  MissionPlace& field = places[kFieldPlace];
  HealthRecord* best = nullptr;
  for (int i = 0; i < field.victimCount; ++i) {
    HealthRecord* h = &field.victims[i].person->health;
    if (!best) {
      best = h;
    } else if (h->dying &&
               (!best->dying || static_cast<int>(best->timeToDeath) >= static_cast<int>(h->timeToDeath))) {
      best = h;
    }
  }
  return best;
}

// The factor turns knots into metres per second: 5144 m at 100 knots takes 100 s. The speed must
// not be 0.
double FlightTimeSeconds(const Vec3& a, const Vec3& b, double knots) {
  return std::sqrt(DistanceSquared(a, b)) / (knots * 0.5144);
}

// Tries random directions ever further out: a range of 30 gives distances of 2, 4 and so on up to
// 30. If it returns 0, the position holds the last try, not the start.
int FindFreeSpot(Vec3* position, double range, double clearance) {
  const Vec3 from = *position;
  for (int n = 1; n <= 15; ++n) {
    double angle = (Rand() % 1000) * 6.283185307179586 / 1000.0;
    double distance = n * range / 15.0;
    Vec3 c = {from.x + std::cos(angle) * distance, 0.0, from.z + std::sin(angle) * distance};
    c.y = TerrainHeight(c.x, c.z);
    *position = c;
    WorldObject* near = FindNearestObject(nullptr, c);
    // Only the nearest object is tested, and one without a body does not block the spot. A body
    // radius of 5 with a clearance of 3 needs more than 8 between the centres.
    if (!near || !near->body) return 1;
    double r = near->body->radius + clearance;
    if (DistanceSquared(near->position, c) > r * r) return 1;
  }
  return 0;
}

// One cosine drives size and opacity together, so the marker is strongest when largest. A full
// pulse lasts 2 pi periods, about 3.1 s for a period of 0.5.
void DrawMarkerPulse(double clock, const Vec3& position, TextureRecord* texture, double minSize,
                     double maxSize, double period) {
  double phase = clock / period;
  double size = minSize + (maxSize - minSize) * (1.0 + std::cos(phase)) / 2.0;
  double d = std::sqrt(DistanceSquared(gMission.helicopter->Body().position, position));
  // Full strength up to 100 m, then an even fade to nothing at 300 m: at 200 m the factor is 0.5.
  double fade = d <= 100.0 ? 1.0 : (d <= 300.0 ? 1.0 - (d - 100.0) * 0.005 : 0.0);
  QueueBillboard(texture, &position, size, size, phase, 0, (1.0 + std::cos(phase)) / 2.0 * fade, 3);
}

void MissionApplyTimeJump(double seconds) { gMission.ApplyTimeJump(seconds); }
int32_t MissionStageNow() { return gMission.stage; }
// The tasks stay in the list, unlike after Reset, with their pointers to the deleted objects
// cleared.
void MissionHullDestroyed() {
  gMission.SetStage(kStageFailed);
  gMission.DeleteCarriedObjects();
}
