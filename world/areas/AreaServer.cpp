/*
 * Loads the map's areas from a text file into a linked list it owns and moves the helicopter from
 * one area to another behind a fade. BeginTransition works out the route while the old area is
 * still current and stores it in members. Update, called with each time step, then runs the fade
 * out, the switch itself and the fade in, and ApplyFade puts the level it left on the frame. The
 * camera, flight model and mission clock are reached through gAreaServerServices.
 */
#include "world/areas/AreaServer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/files/VFile.h"
#include "engine/frame/Recorders.h"
#include "engine/math/Geometry.h"
#include "world/areas/Area.h"
#include "world/areas/SiteLists.h"
#include "world/objects/ObjectGrid.h"
#include "world/poles/Poles.h"
#include "world/terrain/Landscape.h"
#include "world/trees/TreeManager.h"

AreaServer* gAreaServer = nullptr;

AreaServerServices gAreaServerServices = {
    [] { return 0; },
    [](int) {},
    [](int) {},
    [](const Vec3&) {},
    [](double) {},
    [](double, double, double, double, double) { return 0.0; },
    [](double) {},
};

namespace {
constexpr double kTransitSpeed = 61.728;  // 120 knots in m/s
constexpr long kMaxGridPosition = 10000;

// Answers the site lists' grid lookups through gAreaServer, so it gives false and leaves gx and gz
// alone until that global is set.
bool AreaGrid(int number, int* gx, int* gz) {
  Area* area = gAreaServer ? gAreaServer->FindArea(number) : nullptr;
  if (!area) return false;
  *gx = area->gx;
  *gz = area->gz;
  return true;
}
// A whole number the map can hold; false for anything else.
bool GridNumber(const char* word, int* out) {
  // A word without digits leaves end at word. An overflowing one comes back as LONG_MIN or
  // LONG_MAX, which the range check refuses.
  char* end = nullptr;
  long v = std::strtol(word, &end, 10);
  if (end == word || v < -kMaxGridPosition || v > kMaxGridPosition) return false;
  *out = int(v);
  return true;
}
}  // namespace

AreaServer::AreaServer() {
  gCurrentAreaNumber = -1;
  gSiteAreaGrid = AreaGrid;
}

AreaServer::~AreaServer() {
  // The areas own their grids, road nets and forests, so these globals are cleared before the
  // areas are deleted.
  if (current) {
    gObjectGrid = nullptr;
    gCurrentRoadNet = nullptr;
    gTreeManager.SetCurrentForests(nullptr);
  }
  while (first) {
    Area* next = first->next;
    delete first;
    first = next;
  }
}

int AreaServer::Load(const char* fileName) {
  VFILE* file = vopen(fileName, "r");
  if (!file) return 0;
  char line[257];
  char dir[257], name[257];
  int ok = 1;
  while (ok && vgets(line, sizeof line, file)) {
    char gxWord[257], gzWord[257];
    int gx, gz;
    // The width 256 leaves room for the terminator in each 257-byte buffer. Lines with fewer than
    // four words are skipped without failing the load.
    if (std::sscanf(line, "%256s %256s %256s %256s", dir, name, gxWord, gzWord) != 4) continue;
    // Grid positions far off the map would overflow the frame offsets.
    if (!GridNumber(gxWord, &gx) || !GridNumber(gzWord, &gz)) continue;
    if (dir[0] == ';' || dir[0] == '/') continue;
    if (std::strlen(dir) >= size_t(kAreaDirectoryBytes)) {
      std::string text = std::string("area directory too long: ") + dir;
      Log(text.c_str());
      ok = 0;
      break;
    }
    Area* area = new Area(dir);
    // Numbers follow the accepted lines from 0; a skipped line uses none up.
    area->number = count;
    if (!area->ParseAreaFile(name)) {
      delete area;
      ok = 0;
      break;
    }
    area->gx = gx;
    area->gz = gz;
    // From here on a failing area is still linked, so the destructor frees it. One that failed to
    // parse is not in the list yet and had to be deleted above.
    if (!area->LoadContents()) ok = 0;
    area->next = first;
    first = area;
    ++count;
  }
  vclose(file);
  if (ok) current = nullptr;
  return ok;
}

Area* AreaServer::FindArea(int number) const {
  for (Area* a = first; a; a = a->next)
    if (a->number == number) return a;
  return nullptr;
}

// Returns 1 only when a different area became current. Choosing the current one again gives 0 and
// does not activate it a second time.
int AreaServer::SelectArea(int number) {
  if (number > count) return 0;
  Area* area = FindArea(number);
  if (!area) {
    Log("Areanumber fail");
    return 0;
  }
  if (area == current) return 0;
  current = area;
  area->Activate();
  return 1;
}

// Forgetting the current area lets the next SelectArea activate even the same one; a running
// transition is dropped.
void AreaServer::ResetCurrent() {
  current = nullptr;
  switching = 0;
  gCurrentAreaNumber = -1;
}

// Works on all loaded areas, not just the current one.
void AreaServer::RebuildObjects() {
  for (Area* a = first; a; a = a->next) {
    a->grid->DeleteAllDynamic();
    a->grid->DeleteAllStatic();
    ResetPoles(&a->poles);
    a->CreateObjects();
  }
}

void AreaServer::SpawnTraffic(double hour) {
  for (Area* a = first; a; a = a->next) a->SpawnTraffic(hour);
}

Vec3 ComputeAreaEntryPoint(const Vec3& d, const Vec3& t, double m) {
  const double c = kAreaCentre;
  Vec3 e{c, 0.0, c};
  if (d.x != 0.0) {
    double side = d.x > 0.0 ? c - m : c + m, z;
    if (LineZAtX(t.x, t.z, d.x, d.z, side, &z) && std::fabs(z - c) <= m) e = Vec3{side, 0.0, z};
  }
  if (d.z != 0.0) {
    double side = d.z > 0.0 ? c - m : c + m, x;
    if (LineXAtZ(t.x, t.z, d.x, d.z, side, &x) && std::fabs(x - c) <= m) e = Vec3{x, 0.0, side};
  }
  return e;
}

// Returns 1 only if a transition is already running; a fresh start and a refusal both give 0.
int AreaServer::BeginTransition(const Vec3& p, const Vec3& t, int number) {
  if (switching) return 1;
  // Without a current area there is no frame to fly from.
  if (!current || number < 0 || number >= count) return 0;
  Area* to = FindArea(number);
  if (!to) return 0;
  switched = 0;
  fadeOutLeft = kAreaFadeSeconds;
  fadeInTime = 0.0;
  target = to;
  targetNumber = number;
  switching = 1;
  // Offset from the target area's frame to the current one. With the target one cell up in x, t.x
  // 10000 and p.x 14000, d.x is 20480 + 10000 - 14000 = 16480.
  double ox = (double(to->gx) - current->gx) * kAreaStep;
  double oz = (double(to->gz) - current->gz) * kAreaStep;
  Vec3 d{ox + t.x - p.x, 0.0, oz + t.z - p.z};
  entry = ComputeAreaEntryPoint(d, t, kAreaEntryMargin);
  double ex = ox + entry.x - p.x, ez = oz + entry.z - p.z;
  transitDistance = std::sqrt(ex * ex + ez * ez);
  // With x as the first argument, heading 0 points along +z and grows towards +x.
  entryHeading = std::atan2(t.x - entry.x, t.z - entry.z);
  fadeLevel = 0.0;
  return 0;
}

void AreaServer::Update(double dt) {
  if (!switching) return;
  // Equality holds on the first update because BeginTransition stored this very constant. The mode
  // must be read before the next call replaces it.
  if (fadeOutLeft == kAreaFadeSeconds) savedViewMode = gAreaServerServices.viewMode();
  gAreaServerServices.setViewMode(kOrbitViewMode);
  fadeOutLeft -= dt;
  // With 1.0 s left the level is 0.5. It jumps to 1.0 as soon as the remaining time fits in one
  // step, so the screen can be fully faded before the switch.
  fadeLevel = fadeOutLeft <= dt ? 1.0 : 1.0 - 0.5 * fadeOutLeft;
  if (fadeOutLeft > 0.0) return;
  if (!switched) {
    gAreaServerServices.applyTimeJump(transitDistance / kTransitSpeed);
    gAreaServerServices.initViewCamera(kOrbitViewMode);
    switched = 1;
    SelectArea(targetNumber);
    // The entry point is in the new area's frame and the terrain query names no area, so
    // SelectArea has to come first.
    entry.y = 75.0 - TerrainHighestAround(entry.x, entry.z, 500.0, 30, 30);
    double transit =
        gAreaServerServices.enterArea(entry.x, entry.y, entry.z, transitDistance, entryHeading);
    gAreaServerServices.addMissionTime(transit);
    gAreaServerServices.setViewEye(entry);
  }
  fadeInTime += dt;
  fadeLevel = 1.0 - 0.5 * fadeInTime;
  // The level falls below 0 only past this limit, where switching is cleared and ApplyFade no
  // longer uses it.
  if (fadeInTime > kAreaFadeSeconds) {
    switching = 0;
    gAreaServerServices.setViewMode(savedViewMode);
  }
}

int AreaServer::ApplyFade() {
  if (switching) SetFrameFade(0, fadeLevel);
  return 1;
}
