#pragma once
#include <cstdint>

#include "engine/math/MathLib.h"

// Named places of the map that missions use ("base", "hospital", ...), read
// from each area's "Sites.txt" and gathered into lists across the areas.

constexpr int kMaxSiteAreas = 20;
constexpr int kSiteListNameBytes = 32;

struct Site {
  Vec3 position;  // in its area's frame
  Site* next;
};

struct SiteList {
  char name[kSiteListNameBytes];
  Site* head[kMaxSiteAreas];  // newest first
  int32_t count[kMaxSiteAreas];
  int32_t total;
  SiteList* next;

  // areaIndex -1: any area. Null for an index out of range or no site.
  Site* RandomSite(int areaIndex) const;
  Site* RandomSiteAnyArea(int* outArea) const;
  // The site nearest to p (given in area areaIndex's frame), on the map grid.
  Site* NearestSite(const Vec3& p, int areaIndex, int* outArea) const;
};

// Where an area lies on the map; the area server answers it, so the lists
// need not know the areas. False when no area has that number.
using AreaGridLookup = bool (*)(int areaNumber, int* gx, int* gz);

class SiteLists {
 public:
  SiteLists() = default;
  ~SiteLists();
  SiteLists(const SiteLists&) = delete;
  SiteLists& operator=(const SiteLists&) = delete;

  // 1, or 0 for an index outside 0..19 or a file that cannot be opened.
  int LoadArea(int areaIndex, const char* path);
  int Add(const char* name, int areaIndex, const Vec3& position);
  SiteList* Find(const char* name) const;
  Site* RandomSite(const char* name, int areaIndex) const;
  Site* NearestSite(const char* name, const Vec3& p, int areaIndex, int* outArea) const;
  void Clear();

  SiteList* first = nullptr;  // newest first
  int32_t count = 0;
};

extern SiteLists gSiteLists;
// Bound by the area server; without it no area is known.
extern AreaGridLookup gSiteAreaGrid;
