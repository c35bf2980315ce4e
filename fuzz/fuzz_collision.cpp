// LoadCollisionModel over arbitrary bytes. A model that loads must keep
// every index in range, and the segment walk and the sweeps against a box
// (both ways) and against itself must end with every visit mark undone.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/files/VFile.h"
#include "fuzz/FuzzSupport.h"
#include "tools/BspWriter.h"
#include "world/collision/CollisionModel.h"
#include "world/collision/CollisionResult.h"

namespace {

bool gReady = false;
// Made once and used for every input, so a mark left on it would carry over into later runs.
std::unique_ptr<CollisionModel> gBox;

void Setup() {
  fuzz::EnterTempFolder("fuzz_collision");
  if (::mkdir("models", 0700) != 0) std::abort();
  // The search path has to be set before the box is loaded by its bare name, and the folder made
  // before the box is written.
  SetCollisionModelPath("models\\", 2);
  MeshDesc box;
  box.materials = {""};
  AddBox(&box, {-1, -1, -1}, {1, 1, 1}, 0);
  if (!WriteBsp("models/box.bsp", BuildBsp(box))) std::abort();
  gBox.reset(LoadCollisionModel("box.bsp"));
  // Without the box the sweeps would test nothing.
  if (!gBox) std::abort();
  gReady = true;
}

void CheckIndices(const CollisionModel& m) {
  fuzz::Check(m.spheres.size() == m.nodes.size());
  // Counted over all polygons together, so a chain that loops back fails instead of running for
  // ever: with 8 corners the ninth step fails. A negative index ends a chain.
  size_t steps = 0;
  for (const CollisionPolygon& p : m.polygons)
    for (int32_t c = int32_t(p.firstCorner); c >= 0; c = m.corners[size_t(c)].next) {
      fuzz::Check(size_t(c) < m.corners.size() && ++steps <= m.corners.size());
      fuzz::Check(m.corners[size_t(c)].vertex < m.vertices.size());
    }
  for (const BspNode& n : m.nodes) {
    for (int32_t child : {n.childA, n.childB}) fuzz::Check(child < int32_t(m.nodes.size()));
    for (int32_t list : {n.listA, n.listB}) {
      // Starts again for each list, so two lists may share links, while one that loops outgrows
      // the link count and fails.
      size_t length = 0;
      for (int32_t l = list; l >= 0; l = m.links[size_t(l)].next)
        fuzz::Check(size_t(l) < m.links.size() && ++length <= m.links.size() &&
                    m.links[size_t(l)].polygon < m.polygons.size());
    }
  }
}

void CheckStampsClear(const CollisionModel& m) {
  for (const CollisionPolygon& p : m.polygons) fuzz::Check(p.stamp == 0);
}

void Exercise(CollisionModel* m) {
  const Transform id = kIdentityTransform;
  const Vec3 rays[][2] = {
      {{0, -10, 0}, {0, 10, 0}}, {{-10, 0.3, 0.2}, {10, 0.3, 0.2}}, {{0.1, 0.2, -10}, {-0.3, 0.1, 10}}};
  for (const auto& ray : rays) {
    CollisionResult r;
    SegmentVsModel(ray[0], ray[1], m, id, id, &r);
  }
  Transform near = kIdentityTransform;
  near.m[0][3] = 0.5;
  Transform nearInverse;
  InvertRigid(&near, &nearInverse);
  struct Pair {
    CollisionModel *a, *b;
  } pairs[] = {{m, gBox.get()}, {gBox.get(), m}, {m, m}};
  for (const Pair& p : pairs) {
    // Made anew for each pair, as the sweep gets a pointer to it. At -3 a moving box spans -4 to
    // -2 on x, and a box placed at 0.5 spans -0.5 to 1.5, so the two start apart.
    Transform pose = kIdentityTransform;
    pose.m[0][3] = -3;
    CollisionResult r;
    SweepModelVsModel(p.a, &pose, {6, 0.2, 0.1}, {0.1, 0.3, -0.2}, p.b, near, nearInverse, &r);
    fuzz::Check(r.fraction >= 0.0 && r.fraction <= 1.0);
  }
  CheckStampsClear(*m);
  CheckStampsClear(*gBox);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gReady) Setup();
  fuzz::WriteInput("models/f.bsp", data, size);
  VFILE* reached = vopen("models\\f.bsp", "rb");
  if (!reached) std::abort();
  vclose(reached);
  std::unique_ptr<CollisionModel> model(LoadCollisionModel("f.bsp"));
  // A refused model is an accepted outcome. The file was opened separately above so that null here
  // is not mistaken for a file out of reach.
  if (!model) return 0;
  // Goes first, because the walks in Exercise depend on these same indices being in range.
  CheckIndices(*model);
  Exercise(model.get());
  return 0;
}
