/*
 * Keeps named lists of sites, each with one chain per area index, and answers random and nearest
 * queries on them. LoadArea feeds each readable line to Add, which creates a list when its name
 * first appears; queries by name go through Find to the list's own method. Positions stay in their
 * area's frame, and gSiteAreaGrid relates the frames to each other. The sites returned still
 * belong to the lists and die with Clear.
 */
#include "world/areas/SiteLists.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/files/VFile.h"
#include "platform/AsciiCase.h"
#include "platform/Random.h"

SiteLists gSiteLists;
AreaGridLookup gSiteAreaGrid = [](int, int*, int*) { return false; };

namespace {
constexpr double kAreaStep = 20480.0;

Site* Nth(Site* site, int32_t k) {
  while (site && k-- > 0) site = site->next;
  return site;
}
}  // namespace

Site* SiteList::RandomSite(int n) const {
  if (n >= kMaxSiteAreas || n < -1) return nullptr;
  if (n == -1) {
    // k indexes all chains laid end to end. With counts 2, 0, 3 and k = 3, the loop leaves k = 1
    // at area 2 and picks its second site. With no sites k is 0, which is below no count, so the
    // result is null.
    int32_t k = total ? Rand() % total : 0;
    for (int i = 0; i < kMaxSiteAreas; ++i) {
      if (k < count[i]) return Nth(head[i], k);
      k -= count[i];
    }
    return nullptr;
  }
  // The test avoids a modulo by zero; an empty chain then yields null from Nth.
  int32_t k = count[n] ? Rand() % count[n] : 0;
  return Nth(head[n], k);
}

Site* SiteList::RandomSiteAnyArea(int* outArea) const {
  int32_t k = total ? Rand() % total : 0;
  for (int i = 0; i < kMaxSiteAreas; ++i) {
    if (k < count[i]) {
      // Written only when a site is found.
      if (outArea) *outArea = i;
      return Nth(head[i], k);
    }
    k -= count[i];
  }
  return nullptr;
}

Site* SiteList::NearestSite(const Vec3& p, int n, int* outArea) const {
  int gx, gz;
  if (!gSiteAreaGrid(n, &gx, &gz)) return nullptr;
  // p goes to map coordinates, then into each area's frame. For p.x 100 in an area at gx 2, map.x
  // is 41060, which is 20580 in the frame of an area at gx 1.
  Vec3 map{p.x + gx * kAreaStep, p.y, p.z + gz * kAreaStep};
  Site* best = nullptr;
  double bestD2 = 0.0;
  for (int i = 0; i < kMaxSiteAreas; ++i) {
    int ix, iz;
    if (!gSiteAreaGrid(i, &ix, &iz)) continue;
    Vec3 q{map.x - ix * kAreaStep, map.y, map.z - iz * kAreaStep};
    for (Site* s = head[i]; s; s = s->next) {
      double dx = q.x - s->position.x, dy = q.y - s->position.y, dz = q.z - s->position.z;
      double d2 = dx * dx + dy * dy + dz * dz;
      // Squared distances, height included, order the same as real ones. On a tie the site met
      // first stays.
      if (!best || d2 < bestD2) {
        best = s;
        bestD2 = d2;
        if (outArea) *outArea = i;
      }
    }
  }
  return best;
}

SiteLists::~SiteLists() { Clear(); }

void SiteLists::Clear() {
  while (first) {
    SiteList* next = first->next;
    // s is a copy, so the heads dangle until the list itself is deleted just below.
    for (Site* s : first->head)
      while (s) {
        Site* n = s->next;
        delete s;
        s = n;
      }
    delete first;
    first = next;
  }
  count = 0;
}

// Case is ignored, so "Base" and "base" share one list.
SiteList* SiteLists::Find(const char* name) const {
  for (SiteList* l = first; l; l = l->next)
    if (EqualNoCase(l->name, name)) return l;
  return nullptr;
}

int SiteLists::Add(const char* name, int n, const Vec3& position) {
  if (n < 0 || n >= kMaxSiteAreas) return 0;
  if (std::strlen(name) >= kSiteListNameBytes) {
    Log("site list name too long");
    return 0;
  }
  SiteList* list = Find(name);
  if (!list) {
    // The braces zero every head and count, which the insertion below relies on.
    list = new SiteList{};
    std::strcpy(list->name, name);
    list->next = first;
    first = list;
    ++count;
  }
  // The old head is read for next before the new site replaces it.
  list->head[n] = new Site{position, list->head[n]};
  ++list->count[n];
  ++list->total;
  return 1;
}

int SiteLists::LoadArea(int n, const char* path) {
  if (n < 0 || n >= kMaxSiteAreas) return 0;
  VFILE* file = vopen(path, "r");
  if (!file) return 0;
  char line[257];
  char name[257];
  while (vgets(line, sizeof line, file)) {
    double x, y, z;
    if (std::sscanf(line, "%256s %lf %lf %lf", name, &x, &y, &z) != 4) continue;
    // The result is ignored: a name that is too long loses that site, not the file.
    Add(name, n, Vec3{x, y, z});
  }
  vclose(file);
  return 1;
}

Site* SiteLists::RandomSite(const char* name, int n) const {
  SiteList* list = Find(name);
  if (!list) {
    Log("list not found");
    return nullptr;
  }
  return list->RandomSite(n);
}

Site* SiteLists::NearestSite(const char* name, const Vec3& p, int n, int* outArea) const {
  SiteList* list = Find(name);
  if (!list) {
    Log("list not found");
    return nullptr;
  }
  return list->NearestSite(p, n, outArea);
}
