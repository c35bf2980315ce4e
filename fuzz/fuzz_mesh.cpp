// LoadMesh over arbitrary bytes. A mesh that loads must keep every walk the
// drawing code makes finite and in range.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/mesh/Mesh.h"
#include "engine/texture/Texture.h"
#include "fuzz/FuzzSupport.h"

namespace {

bool gReady = false;

void Setup() {
  fuzz::EnterTempFolder("fuzz_mesh");
  if (::mkdir("models", 0700) != 0) std::abort();
  SetMeshPath("models\\", 0);
  gReady = true;
}

void Check(const Mesh& m) {
  // The count runs on across all polygons, so their corner chains together may take at most
  // corners.size() steps. With 6 corners a seventh step traps, which catches both a cycle and
  // corners shared too often.
  size_t steps = 0;
  for (const MeshPolygon& p : m.polygons) {
    if (p.material >= m.materials.size()) __builtin_trap();
    // A negative index ends the chain, so a firstCorner of 0xFFFFFFFF becomes -1 here and the
    // polygon has no corners to walk.
    for (int32_t c = int32_t(p.firstCorner); c >= 0; c = m.corners[size_t(c)].next) {
      if (size_t(c) >= m.corners.size() || ++steps > m.corners.size()) __builtin_trap();
      if (m.corners[size_t(c)].vertex >= m.vertices.size()) __builtin_trap();
    }
  }
  for (const BspNode& n : m.nodes)
    for (int32_t list : {n.listA, n.listB}) {
      // Starts afresh for each list, unlike steps above: several nodes may share links, but no
      // single list may run longer than the link table.
      size_t length = 0;
      for (int32_t l = list; l >= 0; l = m.links[size_t(l)].next)
        if (size_t(l) >= m.links.size() || ++length > m.links.size() ||
            m.links[size_t(l)].polygon >= m.polygons.size())
          __builtin_trap();
    }
  if (!m.polygons.empty() && m.nodes.empty()) __builtin_trap();
  for (const MeshMaterial& mat : m.materials)
    if (mat.textureName[kMaterialNameBytes - 1] != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gReady) Setup();
  fuzz::WriteInput("models/f.bsp", data, size);
  fuzz::RequireReached(fuzz::FoundBySearch(gMeshSearchDir, gMeshSearchMode, "f.bsp"),
                       "f.bsp by the mesh search path");
  // Null means the loader refused the bytes, which is a valid outcome.
  std::unique_ptr<Mesh> mesh(LoadMesh("f.bsp"));
  if (mesh) Check(*mesh);
  ResetTextures();
  return 0;
}
