// AreaServer::Load over an arbitrary "map\areas.txt" naming a good area
// folder: the areas loaded must be numbered in order and every selection
// must leave the grid and the number of one area current.
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "tools/TileSetWriter.h"
#include "world/areas/Area.h"
#include "world/areas/AreaServer.h"
#include "world/areas/SiteLists.h"
#include "world/objects/ObjectGrid.h"
#include "world/terrain/Landscape.h"

namespace {
void WriteText(const char* name, const std::string& text) {
  fuzz::WriteInput(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Runs once. The working folder is changed first, since the relative paths below depend on it, and
// the names inside area.txt are those of the files written beside it.
void Setup() {
  fuzz::EnterTempFolder("fuzz_arealist");
  fuzz::Check(::mkdir("a", 0700) == 0);
  TileSetFile f;
  TileSetFileTile t;
  t.name = "tile33";
  f.tiles.push_back(t);
  f.images.push_back({std::vector<uint8_t>(16384, 1), std::vector<uint8_t>(768, 0)});
  WriteText("a/land.dat", EncodeTileSet(f));
  WriteText("a/area.txt",
            "KVL2AreaFormatVersion 1\nqfile \"land.dat\"\ntreefile \"t.txt\"\n"
            "roadfile \"r.txt\"\npolefile \"p.dat\"\n");
  WriteText("a/t.txt", "");
  WriteText("a/p.dat", std::string(4, '\0'));  // no lines
  WriteText("a/r.txt", "road\n1 2 3\nroadend\n");
  WriteText("a/Sites.txt", "base 1 2 3\n");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    Setup();
    ready = true;
  }
  fuzz::WriteInput("areas.txt", data, size);
  gAreaServer = new AreaServer();
  gAreaServer->Load("areas.txt");
  int n = 0;
  // The list runs from the highest number down: three areas must read 2, 1, 0.
  for (Area* a = gAreaServer->first; a; a = a->next, ++n)
    fuzz::Check(a->number == gAreaServer->count - 1 - n);
  fuzz::Check(n == gAreaServer->count && n <= kMaxSiteAreas);
  // Begins at -1 and may reach count, so with one area it tries -1, 0 and 1: one index too low,
  // one good, one too high. The limit of 3 bounds the work for long lists.
  for (int i = -1; i <= gAreaServer->count && i < 3; ++i) {
    gAreaServer->SelectArea(i);
    if (Area* current = gAreaServer->current) {
      fuzz::Check(gCurrentAreaNumber == current->number);
      fuzz::Check(gObjectGrid == current->grid.get());
    }
  }
  Vec3 p{1000, 0, 1000};
  gAreaServer->BeginTransition(p, p, 0);
  // At a thirtieth of a second a step this allows about 4.3 seconds; a switch still running then
  // is cut off by the delete below.
  for (int i = 0; i < 130 && gAreaServer->switching; ++i) gAreaServer->Update(1.0 / 30.0);
  delete gAreaServer;
  gAreaServer = nullptr;
  // The site and tile lists are not part of the server, so they are emptied separately to keep one
  // input's areas from reaching the next.
  gSiteLists.Clear();
  FreeTileLists();
  return 0;
}
