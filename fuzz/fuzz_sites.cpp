// SiteLists::LoadArea over arbitrary bytes: every list name fits, the counts
// agree with the chains and the look-ups answer within them.
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "world/areas/SiteLists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    fuzz::EnterTempFolder("fuzz_sites");
    // Lays areas out three to a row and accepts only 0 to 3: area 3 gives (0, 1), while area 4 is
    // refused.
    gSiteAreaGrid = [](int n, int* gx, int* gz) {
      *gx = n % 3;
      *gz = n / 3;
      return n >= 0 && n < 4;
    };
    ready = true;
  }
  fuzz::WriteInput("Sites.txt", data, size);
  SiteLists lists;
  // Both loads fill the same lists. A size of 7 loads areas 3 and 4, so the second number is one
  // the grid refuses, yet LoadArea must still return 1.
  fuzz::Check(lists.LoadArea(size % 4, "Sites.txt") == 1);
  fuzz::Check(lists.LoadArea(int(size % 4) + 1, "Sites.txt") == 1);
  for (SiteList* l = lists.first; l; l = l->next) {
    fuzz::Check(std::memchr(l->name, 0, sizeof l->name) != nullptr);
    int32_t total = 0;
    for (int i = 0; i < kMaxSiteAreas; ++i) {
      int32_t n = 0;
      for (Site* s = l->head[i]; s; s = s->next) ++n;
      fuzz::Check(n == l->count[i]);
      total += n;
    }
    // A list exists only if it holds a site, which is why the random picks below must succeed.
    fuzz::Check(total == l->total && total > 0);
    fuzz::Check(l->RandomSite(-1) != nullptr);
    int area = -1;
    fuzz::Check(l->RandomSiteAnyArea(&area) != nullptr && area >= 0 && area < kMaxSiteAreas);
    l->NearestSite(Vec3{1000, 0, 1000}, 0, &area);
  }
  return 0;
}
