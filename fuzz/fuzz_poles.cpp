// "lists\Poles.txt" and an area's pole file over arbitrary bytes. Input: the
// pole-type text, a NUL, the pole file. Every line read must hold the poles
// it counts, and building the lines into a grid must answer.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>

#include "engine/render/RenderFrame.h"
#include "fuzz/FuzzRenderer.h"
#include "fuzz/FuzzSupport.h"
#include "world/objects/ObjectGrid.h"
#include "world/poles/Poles.h"

namespace {

bool gReady = false;
int gDevice = -1;

void Setup() {
  fuzz::EnterTempFolder("fuzz_poles");
  if (::mkdir("lists", 0700) != 0 || ::mkdir("a", 0700) != 0) std::abort();
  gReady = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gReady) Setup();
  fuzz::UseDevice(false, gDevice);
  fuzz::TextAndFile in = fuzz::SplitAtNul(data, size);
  fuzz::WriteInput("lists/Poles.txt", in.text, in.textSize);
  fuzz::WriteFilePart("a/poles.dat", in);
  fuzz::RequireReached(fuzz::Opens("lists\\Poles.txt"), "lists\\Poles.txt");
  gPoleTypes.Reset();
  gPoleTypes.Load("lists\\Poles.txt");
  fuzz::Check(gPoleTypes.count >= 0 && gPoleTypes.count <= kMaxPoleTypes);
  PoleLineList list;
  LoadAreaPoles("a\\poles.dat", &list);
  int lines = 0;
  long long poles = 0;
  for (PoleLine* l = list.head; l; l = l->next) {
    ++lines;
    fuzz::Check(l->type != nullptr);
    int n = 0;
    for (PolePlacement* p = l->first; p; p = p->next) ++n;
    fuzz::Check(n == l->count);
    poles += n;
  }
  fuzz::Check(lines == list.count);
  fuzz::Check(poles * 24 <= (long long)in.fileSize);
  {
    ObjectGrid grid;
    BuildPoleLines(&list, &grid);
  }
  ResetPoles(&list);
  return 0;
}
