/*
 * Loads tree types and forests, then regenerates each forest's trees from its seed whenever they
 * are needed, both to record them for drawing and to collide a moving body with them. Types must
 * be loaded before forests, since LoadForests checks type indices against the loaded count and
 * adds no forest while that is zero. Generate and Collide walk the list given to SetCurrentForests
 * and step NextTree from the same seed, so the trees that are hit stand where they are drawn.
 * SetTreeDetail sets the tree counts both use and the distances for drawing.
 */
#include "world/trees/TreeManager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "engine/files/VFile.h"
#include "engine/frame/Recorders.h"
#include "engine/math/Geometry.h"
#include "engine/mesh/Mesh.h"
#include "engine/texture/Texture.h"
#include "world/collision/CollisionModel.h"
#include "world/collision/CollisionResult.h"
#include "world/terrain/Landscape.h"
#include "platform/AsciiCase.h"

TreeManager gTreeManager;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kWordBytes = 128;
constexpr int kLineBytes = 256;

TreeLighting DefaultLighting() { return TreeLighting(); }

// Meshes and collision models the tree types were loaded with, kept for the
// run.
std::vector<std::unique_ptr<Mesh>> gTreeMeshes;
std::vector<std::unique_ptr<CollisionModel>> gTreeModels;

bool ToDouble(const char* word, double* out) {
  char* end = nullptr;
  double v = std::strtod(word, &end);
  if (end == word || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool ToInt(const char* word, int32_t* out) {
  char* end = nullptr;
  long v = std::strtol(word, &end, 10);
  if (end == word || v < INT32_MIN || v > INT32_MAX) return false;
  *out = int32_t(v);
  return true;
}

}  // namespace

TreeLighting (*gTreeLighting)() = DefaultLighting;

void ForestList::Clear() {
  while (head) {
    ForestType* next = head->next;
    delete head;
    head = next;
  }
  count = 0;
}

// Tree positions, types and levels all come from this sequence, so any change here moves the
// trees. Zero maps to zero, so a zero seed would repeat one tree.
uint32_t TreeHash(uint32_t u) {
  uint32_t t = u * 0xE357u;
  // The signed shift copies the top bit of t into the upper half, so this is not a plain rotate:
  // when that bit is set, the upper half of the mix is all ones. For u = 1, t is 0xE357 and the
  // result is 0xE3570001.
  uint32_t high = uint32_t(int32_t(t) >> 16);
  return u ^ (high | (t << 16));
}

TreeSpot NextTree(const ForestType& f, uint32_t* u) {
  uint32_t u1 = TreeHash(*u);
  uint32_t u2 = TreeHash(u1);
  *u = u2;
  double angle = double(u1 & 0xFFFF) * 2.0 * kPi / 65536.0;
  double distance = double(u2 & 0xFFFF) / 65536.0 * f.radius;
  TreeSpot t;
  t.position.x = f.x + std::cos(angle) * distance;
  t.position.z = f.z + std::sin(angle) * distance;
  // y points down, so this lifts the foot of the tree, and the shadow quad laid there, 0.2 m above
  // the ground.
  t.position.y = TerrainHeight(t.position.x, t.position.z) - 0.2;
  int32_t k = f.typeCount > 0 ? f.typeCount : 1;
  // The mask clears bit 20 as well as the top byte; another mask would give existing forests other
  // types and levels.
  t.type = f.types[(u1 & 0xEFFFFF) % uint32_t(k)];
  t.level = int32_t((u2 & 0xEFFFFF) % kTreeLevels);
  return t;
}

TreeManager::TreeManager() { SetTreeDetail(0.45); }

void TreeManager::Reset() {
  current_ = nullptr;
  typeCount_ = 0;
  shadow_ = nullptr;
  shadowResolved_ = false;
  // The types hold plain pointers to what the two vectors cleared next own, so both have to go
  // together.
  std::memset(types_, 0, sizeof types_);
  gTreeMeshes.clear();
  gTreeModels.clear();
  detail_ = -1.0;
  SetTreeDetail(0.45);
}

void TreeManager::SetTreeDetail(double d) {
  if (d == detail_) return;
  if (!(d >= 0.0)) d = 0.0;  // NaN too
  if (d > 1.0) d = 1.0;
  detail_ = d;
  // At the default detail of 0.45 the distances are 140, 335 and 815 m and density_ is about 0.1.
  d1_ = 200.0 * d + 50.0;
  d2_ = 300.0 * d + 200.0;
  d3_ = 700.0 * d + 500.0;
  density_ = 0.2 * d + 0.01;
}

void TreeManager::AddTreeType(const char* name, Mesh* const meshes[kTreeLevels],
                              CollisionModel* const models[kTreeLevels], TextureRecord* texture,
                              const double heights[kTreeLevels],
                              const double widths[kTreeLevels]) {
  if (typeCount_ >= kMaxTreeTypes) return;
  // The position in types_ is the index forest files use, so the order of trees in the type file
  // matters.
  TreeType& t = types_[typeCount_++];
  std::snprintf(t.name, sizeof t.name, "%s", name);
  t.texture = texture;
  for (int i = 0; i < kTreeLevels; ++i) {
    t.mesh[i] = meshes[i];
    t.model[i] = models[i];
    t.radius[i] = CollisionModelRadius(models[i]);
    t.height[i] = heights[i];
    t.width[i] = widths[i];
  }
}

int TreeManager::LoadTreeTypes(const char* path) {
  VFILE* f = vopen(path, "r");
  if (!f) return 0;
  int ok = 1;
  char word[kWordBytes];
  while (ok) {
    vgetword(word, sizeof word, f);
    if (!word[0] && veof(f)) break;
    if (!EqualNoCase(word, "tree")) continue;
    // The rest of the "tree" line holds the name and the texture.
    char name[kWordBytes] = {}, texture[kWordBytes] = {}, line[kLineBytes] = {};
    vgets(line, sizeof line, f);
    std::sscanf(line, "%127s %127s", name, texture);
    if (std::strlen(name) >= size_t(kTreeNameBytes) || !name[0]) {
      LogWith("tree name too long or missing: %s", name);
      ok = 0;
      break;
    }
    TextureRecord* tex = LoadTexture(texture);
    if (!tex) {
      LogWith("missing texture %s", texture);
      ok = 0;
      break;
    }
    Mesh* meshes[kTreeLevels] = {};
    CollisionModel* models[kTreeLevels] = {};
    double heights[kTreeLevels] = {}, widths[kTreeLevels] = {};
    for (int i = 0; i < kTreeLevels && ok; ++i) {
      char meshFile[kWordBytes], modelFile[kWordBytes];
      if (!vgets(line, sizeof line, f) ||
          std::sscanf(line, "%127s %127s %lf %lf", meshFile, modelFile, &widths[i],
                      &heights[i]) != 4 ||
          !std::isfinite(widths[i]) || !std::isfinite(heights[i])) {
        Log("Parsing error");
        ok = 0;
        break;
      }
      Mesh* m = LoadMesh(meshFile);
      if (!m) {
        LogWith("missing model %s", meshFile);
        ok = 0;
        break;
      }
      gTreeMeshes.emplace_back(m);
      meshes[i] = m;
      CollisionModel* c = LoadCollisionModelOrReport(modelFile);
      if (!c) {
        LogWith("missing collistionmodel %s", modelFile);
        ok = 0;
        break;
      }
      gTreeModels.emplace_back(c);
      models[i] = c;
    }
    // A type joins only when all five levels have loaded; types added before a failure stay.
    if (ok) AddTreeType(name, meshes, models, tex, heights, widths);
  }
  vclose(f);
  return ok;
}

ForestType* TreeManager::AddForest(ForestList* into, double x, double z, double radius,
                                   int32_t count) {
  ForestType* f = new ForestType();
  f->x = x;
  f->z = z;
  f->radius = radius;
  f->count = count;
  // New forests go in front, so the list runs in reverse file order. The seed keeps its default,
  // which gives these forests the same sequence of angles.
  f->next = into->head;
  into->head = f;
  ++into->count;
  return f;
}

int TreeManager::LoadForests(const char* path, ForestList* into) {
  VFILE* f = vopen(path, "r");
  if (!f) {
    LogWith("treefile not found %s", path);
    return 0;
  }
  char word[kWordBytes];
  auto next = [&]() {
    vgetword(word, sizeof word, f);
    return word[0] != 0 || !veof(f);
  };
  int ok = 1;
  while (ok) {
    // A forest is x, z, tree count, radius and number of type indices, followed by those indices.
    double x = 0, z = 0, radius = 0;
    int32_t n = 0, k = 0;
    bool end = false, converted = true;
    // Header words one at a time: a word that does not convert is dropped.
    for (int i = 0; i < 5 && !end; ++i) {
      if (!next()) {
        end = true;
        break;
      }
      if (!word[0]) {
        --i;
        continue;
      }
      bool good = i == 0   ? ToDouble(word, &x)
                  : i == 1 ? ToDouble(word, &z)
                  : i == 2 ? ToInt(word, &n)
                  : i == 3 ? ToDouble(word, &radius)
                           : ToInt(word, &k);
      if (!good) {
        // The fields read so far are dropped and the next word is taken as a new x. In 10 20 abc
        // 30, the 30 starts the next header.
        converted = false;
        break;
      }
    }
    if (end) break;
    if (!converted) continue;
    // A negative count or radius is no forest, nor one beyond any map, whose
    // trees would not fit the grid's whole-metre queries; its indices are
    // still read.
    constexpr double kForestReach = 1.0e7;
    bool onMap = std::fabs(x) <= kForestReach && std::fabs(z) <= kForestReach &&
                 radius <= kForestReach;
    ForestType* forest = nullptr;
    if (typeCount_ > 0 && n >= 0 && radius >= 0 && onMap) forest = AddForest(into, x, z, radius, n);
    for (int32_t i = 0; i < k; ++i) {
      int32_t index = 0;
      if (!next() || !ToInt(word, &index)) {
        Log("error parsing foresttype");
        ok = 0;
        break;
      }
      if (!forest || index < 0 || index >= typeCount_) continue;
      // Listing a type twice does not make it more frequent. A forest left with no valid type
      // stays in the list, and Generate and Collide skip it.
      bool listed = false;
      for (int32_t j = 0; j < forest->typeCount; ++j) listed |= forest->types[j] == index;
      if (!listed && forest->typeCount < kMaxTreeTypes) forest->types[forest->typeCount++] = index;
    }
  }
  vclose(f);
  return ok;
}

double TreeManager::BillboardBrightness(const Angles& angles) const {
  TreeLighting l = gTreeLighting();
  // Height is dropped from the sun direction, so only its compass bearing counts: facing is 1 when
  // the camera looks along it and 0 at right angles or beyond.
  Vec3 a = {l.sunDirection.x, 0.0, l.sunDirection.z};
  Vec3 c = {std::sin(angles.yaw), 0.0, std::cos(angles.yaw)};
  double facing = 0.0;
  if (NormalizeInPlace(&a)) facing = std::fmax(0.0, DotProduct(a, c));
  int best = 0;
  for (int shift = 16; shift >= 0; shift -= 8) {
    double ambient = double((l.ambientColour >> shift) & 0xFF);
    double sun = double((l.sunColour >> shift) & 0xFF);
    int v = int(ambient * l.ambientStrength);
    v = int(sun * l.sunStrengthFactor * facing + v);
    if (v > best) best = v;
  }
  // The strongest channel decides. With the default lighting and facing at 0, 128 * 0.6 is cut to
  // 76, giving about 0.30.
  double b = best / 255.0;
  return b < 0 ? 0 : b > 1 ? 1 : b;
}

void TreeManager::DrawShadow(TextureRecord* shadow, const TreeSpot& t, double scale,
                             double level) {
  Vec3 n;
  TerrainPostNormal(int32_t(t.position.x), int32_t(t.position.z), &n);
  Vec3 up = kUnitX;
  double size = types_[t.type].height[t.level] * scale;
  QueueQuad(shadow, &t.position, &n, &up, size, size, 0.0, 8, level, 2);
  ++shadowsDrawn;
}

void TreeManager::DrawMesh(const TreeSpot& t) {
  Angles zero = {0, 0, 0};
  QueueMesh(types_[t.type].mesh[t.level], &t.position, &zero, 1.0, 0);
  ++meshesDrawn;
}

void TreeManager::DrawBillboard(const TreeSpot& t, double scale, double brightness) {
  const TreeType& type = types_[t.type];
  BeginTrail(type.texture, type.width[t.level] * scale, brightness, 0, 0);
  AddTrailPoint(&t.position);
  Vec3 top = t.position;
  top.y -= type.height[t.level] * scale;
  AddTrailPoint(&top);
  ++billboardsDrawn;
}

void TreeManager::Generate(const Vec3& p, const Angles& angles, double fov) {
  meshesDrawn = billboardsDrawn = shadowsDrawn = 0;
  if (!current_ || typeCount_ == 0) return;
  double half = fov * kPi / 360.0;
  double h = angles.yaw;
  // RotateY by a turns (x, z) = (0, 1) into (sin a, cos a).
  Vec3 fwd = {std::sin(h), 0.0, std::cos(h)};
  // Inward normals of the two edges of the view, sl for the edge at h + half and sr for the one at
  // h - half. With h = 0 and half at 30 degrees, sl is (-0.87, 0, 0.5), at right angles to the
  // edge (0.5, 0, 0.87).
  Vec3 sl = {-std::cos(h + half), 0.0, std::sin(h + half)};
  Vec3 sr = {std::cos(h - half), 0.0, -std::sin(h - half)};
  if (!shadowResolved_) {
    shadow_ = FindTexture("treeshadow");
    shadowResolved_ = true;
  }
  TextureRecord* shadow = shadow_;
  double shadowLevel = std::fmin(1.0, 3.0 * gTreeLighting().sunStrength);
  double brightness = BillboardBrightness(angles);

  for (const ForestType* f = current_->head; f; f = f->next) {
    if (f->typeCount < 1 || f->count < 1) continue;
    double dx = f->x - p.x, dz = f->z - p.z;
    double dist = std::sqrt(dx * dx + dz * dz);
    if (dist - f->radius >= d3_) continue;
    if (dist > 2.0 * f->radius) {
      // Moves the centre by one radius across each edge, to the point of the circle that reaches
      // furthest into view. The forest is skipped only if both points lie outside; within two
      // radii of its centre it is not tested at all.
      Vec3 q1 = {dx + f->radius * sl.x, 0.0, dz + f->radius * sl.z};
      Vec3 q2 = {dx + f->radius * sr.x, 0.0, dz + f->radius * sr.z};
      NormalizeInPlace(&q1);
      NormalizeInPlace(&q2);
      double a = std::fmin(AngleBetween(&fwd, &q1), AngleBetween(&fwd, &q2));
      if (a > half) continue;
    }
    int m1 = int(f->count * density_);
    int m2 = 0;
    double fade = 0.0;
    bool meshes = true;
    if (dist + f->radius <= d1_) {
      m2 = int(f->count * detail_);
      fade = 1.0;
    } else if (dist - f->radius < d2_) {
      m2 = int(f->count * detail_);
      // 1 at d1_ and 0 at d2_: at detail 0.45 a centre 237.5 m away gives 0.5, so the extra trees
      // become billboards and shadows at half size. The value exceeds 1 when the centre is nearer
      // than d1_, and those trees are drawn as meshes.
      fade = 1.0 - (dist - d1_) / (d2_ - d1_);
    } else {
      meshes = false;
    }
    uint32_t u = f->seed;
    for (int i = 0; i < m1; ++i) {
      TreeSpot t = NextTree(*f, &u);
      DrawShadow(shadow, t, 1.0, shadowLevel);
      if (meshes)
        DrawMesh(t);
      else
        DrawBillboard(t, 1.0, brightness);
    }
    // u carries on from the first loop, so these are further trees of the sequence and not
    // repeats.
    for (int i = 0; i < m2; ++i) {
      TreeSpot t = NextTree(*f, &u);
      if (fade >= 1.0) {
        DrawMesh(t);
        DrawShadow(shadow, t, 1.0, shadowLevel);
      } else if (fade > 0.0) {
        DrawShadow(shadow, t, fade, shadowLevel);
        DrawBillboard(t, fade, brightness);
      }
    }
  }
}

int TreeManager::Collide(CollisionModel* model, Transform* m, double radius, Vec3* d, Vec3* r,
                         CollisionResult* result) {
  if (detail_ == 0.0) return 0;
  Vec3 p = {m->m[0][3], m->m[1][3], m->m[2][3]};
  double done = 1.0;
  bool contact = false;
  Transform kept = *m;
  if (current_ && model) {
    for (const ForestType* f = current_->head; f; f = f->next) {
      if (f->typeCount < 1 || f->count < 1) continue;
      Vec3 c = {f->x, TerrainHeight(f->x, f->z), f->z};
      // Trees stand on their own ground, above or below the centre, and the test includes height;
      // the extra half radius allows for that.
      double reach = 1.5 * f->radius + radius;
      double cx = p.x - c.x, cy = p.y - c.y, cz = p.z - c.z;
      if (!(reach * reach > cx * cx + cy * cy + cz * cz)) continue;
      // The same trees as both loops of Generate, up to rounding: 105 trees at detail 0.45 give 10
      // + 47 there and 57 here.
      int n = int(f->count * (density_ + detail_));
      uint32_t u = f->seed;
      for (int i = 0; i < n; ++i) {
        TreeSpot t = NextTree(*f, &u);
        const TreeType& type = types_[t.type];
        CollisionModel* tree = type.model[t.level];
        if (!tree) continue;
        double rr = radius + type.radius[t.level];
        double tx = p.x - t.position.x, ty = p.y - t.position.y, tz = p.z - t.position.z;
        if (!(rr * rr > tx * tx + ty * ty + tz * tz)) continue;
        Transform world = kIdentityTransform;
        world.m[0][3] = t.position.x;
        world.m[1][3] = t.position.y;
        world.m[2][3] = t.position.z;
        Transform inverse;
        InvertRigid(&world, &inverse);
        Transform copy = contact ? kept : *m;
        CollisionResult hit{};
        if (SweepModelVsModel(model, &copy, *d, *r, tree, world, inverse, &hit)) {
          // Each fraction refers to the motion left after earlier hits, so the product is the
          // share of the original: 0.5 then 0.8 leaves 0.4. d and r shrink with it, for the trees
          // still to come and for the caller.
          done *= hit.fraction;
          kept = copy;
          d->x *= hit.fraction;
          d->y *= hit.fraction;
          d->z *= hit.fraction;
          r->x *= hit.fraction;
          r->y *= hit.fraction;
          r->z *= hit.fraction;
          *result = hit;
          contact = true;
        }
      }
    }
  }
  if (contact) {
    result->fraction = done;
    result->kind = 1;
    result->otherMass = 100.0;
    result->hitObject = nullptr;
    *m = kept;
    return 1;
  }
  // Without contact the whole motion is applied here, translation first and then the x, y and z
  // rotations; the order affects the result.
  Translate(d->x, d->y, d->z, m);
  RotateX(r->x, m);
  RotateY(r->y, m);
  RotateZ(r->z, m);
  return 0;
}
