/*
 * Turns .bsp files into double-precision collision models and keeps those of the mesh list for the
 * run. LoadCollisionModel tries the candidate paths, has the mesh reader check the file and
 * converts the result; LoadCollisionModelOrReport adds a record of failures, and
 * LoadListedCollisionModels runs that for every mesh entry. The search path and the failure record
 * are shared by these calls, so SetCollisionModelPath must come before the loads it is meant to
 * affect.
 */
#include "world/collision/CollisionModel.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "engine/core/LoadSteps.h"
#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "engine/files/VFile.h"
#include "engine/texture/Texture.h"

namespace {

constexpr size_t kMaxPathChars = 255;

std::string gModelDirectory;
int gModelSearchMode = kSearchNameOnly;
std::string gMissingText;
int gMissingCount = 0;
// The models of the mesh list's entries, kept for the run; a slot's model is
// replaced only when the slot is loaded again.
std::unique_ptr<CollisionModel> gListedModels[kMeshListCapacity];

// The checked mesh sections widened into the collision layout.
bool Convert(const Mesh& mesh, CollisionModel* out) {
  // Growing a vector can throw; turning that into false lets the caller log a refusal. The
  // half-filled model must then be dropped.
  try {
    out->materials = mesh.materials;
    out->vertices.resize(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i)
      out->vertices[i] = {mesh.vertices[i].x, mesh.vertices[i].y, mesh.vertices[i].z};
    out->corners = mesh.corners;
    out->polygons.resize(mesh.polygons.size());
    for (size_t i = 0; i < mesh.polygons.size(); ++i)
      out->polygons[i] = {mesh.polygons[i].material, mesh.polygons[i].firstCorner, 0, 0};
    out->nodes = mesh.nodes;
    out->links = mesh.links;
    out->spheres.resize(mesh.nodes.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (size_t i = 0; i < out->nodes.size(); ++i) {
    const BspNode& n = out->nodes[i];
    Vec3 c{(n.boxMin[0] + n.boxMax[0]) / 2, (n.boxMin[1] + n.boxMax[1]) / 2,
           (n.boxMin[2] + n.boxMax[2]) / 2};
    // Half the box diagonal gives the sphere. A box from (0,0,0) to (4,2,4) has centre (2,1,2), e
    // = (2,1,2), squared 9 and radius 3.
    Vec3 e{n.boxMax[0] - c.x, n.boxMax[1] - c.y, n.boxMax[2] - c.z};
    double squared = DotProduct(e, e);
    out->spheres[i] = {c, float(squared), float(std::sqrt(squared))};
  }
  return true;
}

}  // namespace

void SetCollisionModelPath(const char* directory, int mode) {
  gModelDirectory = directory ? directory : "";
  if (!gModelDirectory.empty() && gModelDirectory.back() != '\\') gModelDirectory += '\\';
  // Set first, so an invalid mode or empty folder falls back to the plain name instead of keeping
  // the previous mode.
  gModelSearchMode = kSearchNameOnly;
  if (!gModelDirectory.empty() && mode >= 0 && mode <= 2) gModelSearchMode = mode;
}

CollisionModel* LoadCollisionModel(const char* name) {
  // Counted before any check, so a name that fails to load still counts as a step.
  gLoadStepCount.fetch_add(1);
  if (!name || !*name) return nullptr;
  std::string candidates[2];
  int n = SearchCandidates(gModelDirectory, gModelSearchMode, name, candidates);
  VFILE* f = nullptr;
  // Stops at the first candidate that opens; paths over 255 characters are passed over.
  for (int i = 0; i < n && !f; ++i)
    if (candidates[i].size() <= kMaxPathChars) f = vopen(candidates[i].c_str(), "rb");
  if (!f) return nullptr;

  // Preset for the case where either allocation below gives null, since the reader then never runs
  // to set a reason.
  std::string reason = "cannot allocate the model";
  std::unique_ptr<Mesh> mesh(new (std::nothrow) Mesh());
  std::unique_ptr<CollisionModel> model(new (std::nothrow) CollisionModel());
  bool ok = mesh && model && ReadBspSections(f, mesh.get(), &reason);
  vclose(f);
  if (ok && !Convert(*mesh, model.get())) {
    ok = false;
    reason = "cannot allocate the model";
  }
  if (ok) return model.release();
  char line[256];
  // The precisions bound the text to 206 characters, so the line fits its buffer.
  std::snprintf(line, sizeof line, "collision model %.100s refused: %.80s", name, reason.c_str());
  Log(line);
  return nullptr;
}

CollisionModel* LoadCollisionModelOrReport(const char* name) {
  CollisionModel* model = LoadCollisionModel(name);
  if (model) return model;
  ++gMissingCount;
  size_t length = name ? std::strlen(name) : 0;
  // The 4 covers the three-character separator and a terminator. When the text is full the name is
  // left out, but the failure has already been counted.
  if (gMissingText.size() + length + 4 < size_t(kMissingModelsTextCapacity)) {
    gMissingText += " - ";
    gMissingText += name ? name : "";
  }
  return nullptr;
}

// The pointer stays valid only until another failure is recorded or the record is reset.
const char* MissingCollisionModels(int* count) {
  if (count) *count = gMissingCount;
  return gMissingText.c_str();
}

// Models already handed to the mesh list stay in place.
void ResetCollisionModels() {
  gMissingText.clear();
  gMissingCount = 0;
  gModelDirectory.clear();
  gModelSearchMode = kSearchNameOnly;
}

int LoadListedCollisionModels() {
  int loaded = 0;
  for (int i = 0; i < MeshCount(); ++i) {
    CollisionModel* model = LoadCollisionModelOrReport(GetCollisionFileName(i));
    // The entry gets its new pointer, or null after a failure, before reset frees the model of an
    // earlier call. The other order would leave the entry pointing at freed memory in between.
    SetCollisionMesh(i, model);
    gListedModels[i].reset(model);
    if (model) {
      ++loaded;
      continue;
    }
    char line[160];
    std::snprintf(line, sizeof line, "ERROR: mesh '%s' is not loaded", GetMeshFileName(GetNameFromNumber(i)));
    Log(line);
  }
  return loaded;
}

double CollisionModelRadius(const CollisionModel* model) {
  if (!model || model->nodes.empty()) return 1.0;
  // The farthest corner of the root box: the larger of |min| and |max|
  // alone misses corners that mix the two.
  const BspNode& root = model->nodes[0];
  double sum = 0;
  for (int a = 0; a < 3; ++a) {
    // Takes the larger extent on each axis. Min (-1,-2,-8) and max (0,4,3) give 1, 4 and 8, so the
    // radius is sqrt(81) = 9.
    double e = std::fmax(std::fabs(root.boxMin[a]), std::fabs(root.boxMax[a]));
    sum += e * e;
  }
  return std::sqrt(sum);
}
