// "lists\trees.txt" and an area's tree file over arbitrary bytes. Input: the
// tree-type text, a NUL, the tree file. The forests read must stay within
// the loaded types, and generating and colliding with them must answer.
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/mesh/Mesh.h"
#include "engine/texture/Texture.h"
#include "engine/render/RenderFrame.h"
#include "fuzz/FuzzRenderer.h"
#include "fuzz/FuzzSupport.h"
#include "world/collision/CollisionModel.h"
#include "world/collision/CollisionResult.h"
#include "world/trees/TreeManager.h"

namespace {

bool gReady = false;
int gDevice = -1;

void Setup() {
  fuzz::EnterTempFolder("fuzz_trees");
  if (::mkdir("lists", 0700) != 0 || ::mkdir("a", 0700) != 0) std::abort();
  gReady = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gReady) Setup();
  fuzz::UseDevice(false, gDevice);
  fuzz::TextAndFile in = fuzz::SplitAtNul(data, size);
  fuzz::WriteInput("lists/trees.txt", in.text, in.textSize);
  fuzz::WriteFilePart("a/trees.dat", in);
  fuzz::RequireReached(fuzz::Opens("lists\\trees.txt"), "lists\\trees.txt");
  gTreeManager.Reset();
  gTreeManager.LoadTreeTypes("lists\\trees.txt");
  // Types without meshes, so that the forests are made whatever the text.
  Mesh* meshes[kTreeLevels] = {};
  CollisionModel* models[kTreeLevels] = {};
  double sizes[kTreeLevels] = {1, 2, 3, 4, 5};
  gTreeManager.AddTreeType("a", meshes, models, nullptr, sizes, sizes);
  gTreeManager.AddTreeType("b", meshes, models, nullptr, sizes, sizes);
  ForestList list;
  gTreeManager.LoadForests("a\\trees.dat", &list);
  int forests = 0;
  for (ForestType* f = list.head; f; f = f->next) {
    ++forests;
    fuzz::Check(f->typeCount >= 0 && f->typeCount <= kMaxTreeTypes);
    for (int i = 0; i < f->typeCount; ++i)
      fuzz::Check(f->types[i] >= 0 && f->types[i] < gTreeManager.typeCount());
  }
  fuzz::Check(forests == list.count);
  gTreeManager.SetCurrentForests(&list);
  // Bounded work: only small forests are walked.
  bool small = true;
  for (ForestType* f = list.head; f; f = f->next) small &= f->count < 5000;
  if (small) {
    gTreeManager.Generate({14336, -50, 14336}, {0.3, 0, 0}, 60);
    Transform m = kIdentityTransform;
    Vec3 d = {1, 0, 0}, r = {0, 0, 0};
    CollisionResult res;
    gTreeManager.Collide(nullptr, &m, 2.0, &d, &r, &res);
  }
  gTreeManager.SetCurrentForests(nullptr);
  return 0;
}
